// libFuzzer target: arbitrary bytes as the source file of a decryption, the files held in
// memory (memory_files.cpp stands in for the file layer). An odd first byte puts a header
// that passes the verifier in front (the next two bytes are its pad-count bytes), so the
// body checks are reached; an even one takes the rest as the whole file.
#include <cstdint>
#include <cstdlib>
#include <string>

#include "memory_files.h"
#include "my_aes.h"
#include "test_support.h"

namespace {

const char kPass[] = "fuzz passphrase";
const char kSource[] = "source.bin";
const char kDestination[] = "plain.bin";

const crypto_test::Bytes& Digits() {
    static const crypto_test::Bytes digits = crypto_test::VerifierDigits(kPass);
    return digits;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    memory_files::Clear();
    memory_files::Bytes& source = memory_files::Create(kSource);
    size_t skip = 1;
    if (data[0] & 1) {
        source.assign(Digits().begin(), Digits().end());
        const uint8_t tail[6] = {size > 1 ? data[1] : uint8_t(0), size > 2 ? data[2] : uint8_t(0), 3, 9, 7, 6};
        source.insert(source.end(), tail, tail + sizeof tail);
        skip = size < 3 ? size : 3;
    }
    source.insert(source.end(), data + skip, data + size);
    const size_t sourceSize = source.size();

    MyAES aes;
    const int32_t code = aes.DecryptFile(kSource, kDestination, kPass);
    const memory_files::Bytes* plain = memory_files::Get(kDestination);
    switch (code) {
    case kLockwrenOk:
        // The plaintext is never longer than the body it came from.
        if (plain == nullptr || plain->size() + 25 > sourceSize) std::abort();
        break;
    case kLockwrenFileError:
    case kLockwrenNotEncrypted:
    case kLockwrenDamaged:
        if (plain != nullptr) std::abort();  // refused files leave no destination behind
        break;
    default:
        std::abort();
    }
    return 0;
}
