// Key text and verifier digits of a passphrase, through the library's MD5. Kept apart
// from the rest of the test support (no GoogleTest) so the fuzz target shares it.
#include <kestrane_settings.h>

#include "my_md5.h"
#include "test_support.h"

namespace crypto_test {

std::string KeyText(const std::string& passphrase) {
    char text[33];
    MyMd5 md5;
    md5.HexDigest(reinterpret_cast<const uint8_t*>(passphrase.data()),
                  static_cast<uint32_t>(passphrase.size()), text);
    return text;
}

Bytes DigitsOfVerifierText(const std::string& text) {
    Bytes digits;
    for (size_t i = 0; i < 19 && i < text.size(); ++i) {
        digits.push_back(text[i] >= '0' && text[i] <= '9' ? static_cast<uint8_t>(text[i] - '0') : 0);
    }
    return digits;
}

Bytes VerifierDigits(const std::string& passphrase) {
    return DigitsOfVerifierText(KeyText(passphrase + KESTRANE_VERIFIER_SUFFIX));
}

}  // namespace crypto_test
