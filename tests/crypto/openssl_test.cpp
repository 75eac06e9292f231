// Stored chunks checked by an independent AES: openssl enc (native tree only).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include <kestrane_settings.h>

#include "my_aes.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

const char kPass[] = "open sesame";

// Decrypts one stored chunk with openssl under the key text's ASCII codes and a zero IV,
// keeping any padding.
Bytes OpensslDecrypt(const std::string& folder, const Bytes& chunk) {
    const std::string in = Join(folder, "chunk.bin"), out = Join(folder, "chunk.out");
    WriteFile(in, chunk);
    std::remove(out.c_str());
    const std::string key = KeyText(kPass);
    const std::string command = "openssl enc -d -aes-256-cbc -nopad -K " + ToHex(Bytes(key.begin(), key.end())) +
                                " -iv 00000000000000000000000000000000 -in '" + in + "' -out '" + out + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return ReadFile(out);
}

// The plaintext as the body stores it: whole chunks as they are, a short last chunk
// followed by its p bytes of value p.
Bytes StoredPlaintext(const Bytes& plain, size_t chunk) {
    Bytes stored;
    for (size_t at = 0; at < plain.size(); at += chunk) {
        const size_t n = std::min(chunk, plain.size() - at);
        stored.insert(stored.end(), plain.begin() + static_cast<std::ptrdiff_t>(at),
                      plain.begin() + static_cast<std::ptrdiff_t>(at + n));
        if (n < chunk) stored.insert(stored.end(), 16 - n % 16, static_cast<uint8_t>(16 - n % 16));
    }
    return stored;
}

// Lower-case hex MD5 of the bytes of text, as openssl computes it.
std::string OpensslMd5(const std::string& folder, const std::string& text) {
    const std::string path = Join(folder, "digest.in");
    WriteFile(path, Bytes(text.begin(), text.end()));
    const std::string command = "openssl md5 -r '" + path + "'";
    FILE* pipe = popen(command.c_str(), "r");
    EXPECT_NE(nullptr, pipe) << command;
    if (pipe == nullptr) return std::string();
    char line[128] = {};
    const bool read = fgets(line, sizeof line, pipe) != nullptr;
    EXPECT_EQ(0, pclose(pipe)) << command;
    EXPECT_TRUE(read) << command;
    return std::string(line, 32);
}

}  // namespace

TEST(Openssl, KeyTextIsUpperCaseMd5OfThePassphrase) {
    std::string hex = OpensslMd5(FreshFolder(), kPass);
    for (char& c : hex) c = static_cast<char>(toupper(c));
    EXPECT_EQ(hex, KeyText(kPass));
}

// Header bytes 0-18 against openssl's MD5 of the passphrase followed by the suffix.
TEST(Openssl, VerifierDigitsAreMd5OfPassphraseAndSuffix) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin");
    WriteFile(plainPath, Pattern(40, 1));
    const std::string passes[] = {"", "open sesame", "p@ss", "0123456789",
                                  "a passphrase of more than one MD5 block: 64 bytes, 'quotes' and all"};
    for (const std::string& pass : passes) {
        SCOPED_TRACE(pass);
        MyAES aes;
        ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), pass.c_str()));
        const Bytes enc = ReadFile(encPath);
        ASSERT_GE(enc.size(), 19u);
        const std::string hex = OpensslMd5(folder, pass + KESTRANE_VERIFIER_SUFFIX);
        EXPECT_EQ(DigitsOfVerifierText(hex), Bytes(enc.begin(), enc.begin() + 19)) << hex;
    }
}

TEST(Openssl, DecryptsEveryStoredChunk) {
    const std::string folder = FreshFolder();
    const size_t chunk = MyAES::kChunkSize;
    // Short last chunks, whole chunks only, and last chunks whose padding fills a chunk
    // (remainders 133104 and 133110).
    const size_t lengths[] = {3 * chunk + 777, 2 * chunk, 9 * chunk + 16, chunk + 133104, chunk + 133110};
    for (size_t length : lengths) {
        SCOPED_TRACE(length);
        const Bytes plain = Pattern(length, 9);
        const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin");
        WriteFile(plainPath, plain);
        MyAES aes;
        ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
        const Bytes enc = ReadFile(encPath);
        Bytes joined;
        for (size_t at = 25; at < enc.size(); at += chunk) {
            const size_t stored = std::min(chunk, enc.size() - at);
            const Bytes part = OpensslDecrypt(folder, Bytes(enc.begin() + static_cast<std::ptrdiff_t>(at),
                                                             enc.begin() + static_cast<std::ptrdiff_t>(at + stored)));
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(joined == StoredPlaintext(plain, chunk));
    }
}
