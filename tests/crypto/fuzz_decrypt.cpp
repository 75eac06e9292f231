// libFuzzer target: arbitrary bytes as the source file of a decryption. An odd first byte
// puts a header that passes the verifier in front (the next two bytes are its pad-count
// bytes), so the body checks are reached; an even one writes the rest as it is.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "my_aes.h"
#include "test_support.h"

namespace {

const char kPass[] = "fuzz passphrase";

struct Paths {
    std::string source, destination;
};

const Paths& TempPaths() {
    static Paths paths = [] {
        const char* base = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        std::string pattern = std::string(base) + "/lockwren-fuzz-XXXXXX";
        if (mkdtemp(&pattern[0]) == nullptr) std::abort();
        return Paths{pattern + "/source.bin", pattern + "/plain.bin"};
    }();
    return paths;
}

void Header(uint8_t tens, uint8_t units, uint8_t header[25]) {
    const crypto_test::Bytes digits = crypto_test::VerifierDigits(kPass);
    std::memcpy(header, digits.data(), digits.size());
    const uint8_t tail[6] = {tens, units, 3, 9, 7, 6};
    std::memcpy(header + 19, tail, sizeof tail);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    const Paths& paths = TempPaths();
    FILE* f = std::fopen(paths.source.c_str(), "wb");
    if (f == nullptr) std::abort();
    size_t skip = 1;
    if (data[0] & 1) {
        uint8_t header[25];
        Header(size > 1 ? data[1] : 0, size > 2 ? data[2] : 0, header);
        std::fwrite(header, 1, sizeof header, f);
        skip = size < 3 ? size : 3;
    }
    std::fwrite(data + skip, 1, size - skip, f);
    std::fclose(f);
    std::remove(paths.destination.c_str());

    struct stat source;
    stat(paths.source.c_str(), &source);
    MyAES aes;
    const int32_t code = aes.DecryptFile(paths.source.c_str(), paths.destination.c_str(), kPass);
    struct stat plain;
    const bool written = stat(paths.destination.c_str(), &plain) == 0;
    switch (code) {
    case kLockwrenOk:
        // The plaintext is never longer than the body it came from.
        if (!written || plain.st_size > source.st_size - 25) std::abort();
        break;
    case kLockwrenFileError:
    case kLockwrenNotEncrypted:
    case kLockwrenDamaged:
        if (written) std::abort();  // refused files leave no destination behind
        break;
    default:
        std::abort();
    }
    return 0;
}
