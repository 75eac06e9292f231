// Refusals that protect data: the destination being the source, damaged encrypted
// files, and files beyond the format's 2 GiB.
#include <gtest/gtest.h>

#include <filesystem>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#endif

#include "my_aes.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

const char kPass[] = "p@ss";
const size_t kChunk = MyAES::kChunkSize;

// An encrypted file for a plaintext of the given length, as bytes.
Bytes EncryptedBytes(const std::string& folder, size_t length) {
    // Overwrites made.plain and made.enc in the folder on each call.
    const std::string plainPath = Join(folder, "made.plain"), encPath = Join(folder, "made.enc");
    WriteFile(plainPath, Pattern(length, static_cast<uint32_t>(length)));
    MyAES aes;
    EXPECT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
    return ReadFile(encPath);
}

void HardLink(const std::string& existing, const std::string& link) {
#ifdef _WIN32
    ASSERT_TRUE(CreateHardLinkA(link.c_str(), existing.c_str(), nullptr));
#else
    ASSERT_EQ(0, ::link(existing.c_str(), link.c_str()));
#endif
}

}  // namespace

// The destination is the source under three spellings: the path itself, a hard link and a
// differently written path; every call must fail with kLockwrenFileError and leave the source
// unchanged.
TEST(Mends, DestinationThatIsTheSourceIsRefused) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin");
    const Bytes plain = Pattern(5000, 1);
    WriteFile(plainPath, plain);
    const Bytes enc = EncryptedBytes(folder, 5000);
    WriteFile(encPath, enc);
    HardLink(plainPath, Join(folder, "plain-link.bin"));
    HardLink(encPath, Join(folder, "enc-link.bin"));

#ifdef _WIN32
    // On Windows the names differ only in case; elsewhere "/./" and "//" resolve to the same file.
    const std::string otherPlain = Join(folder, "PLAIN.BIN"), otherEnc = folder + "/./enc.bin";
#else
    const std::string otherPlain = folder + "/./plain.bin", otherEnc = folder + "//enc.bin";
#endif
    const struct {
        const char* what;
        std::string destination;
    } plainTargets[] = {{"same path", plainPath},
                        {"hard link", Join(folder, "plain-link.bin")},
                        {"other spelling", otherPlain}},
      encTargets[] = {{"same path", encPath},
                      {"hard link", Join(folder, "enc-link.bin")},
                      {"other spelling", otherEnc}};
    for (const auto& t : plainTargets) {
        MyAES aes;
        EXPECT_EQ(kLockwrenFileError, aes.EncryptFile(plainPath.c_str(), t.destination.c_str(), kPass))
            << t.what;
        EXPECT_TRUE(ReadFile(plainPath) == plain) << t.what;
    }
    for (const auto& t : encTargets) {
        MyAES aes;
        EXPECT_EQ(kLockwrenFileError, aes.DecryptFile(encPath.c_str(), t.destination.c_str(), kPass))
            << t.what;
        // EncryptFile of an encrypted source would copy it, so copying it onto itself is refused
        // too.
        EXPECT_EQ(kLockwrenFileError, aes.EncryptFile(encPath.c_str(), t.destination.c_str(), kPass))
            << t.what;
        EXPECT_TRUE(ReadFile(encPath) == enc) << t.what;
    }
}

TEST(Mends, DamagedEncryptedFilesAreRefusedBeforeWriting) {
    const std::string folder = FreshFolder();
    const Bytes small = EncryptedBytes(folder, 100);          // body 112, p = 12
    const Bytes aligned = EncryptedBytes(folder, 32);         // body 48, p = 16
    const Bytes whole = EncryptedBytes(folder, kChunk);       // body one chunk, p = 16
    const Bytes three = EncryptedBytes(folder, 2 * kChunk + 500);

    // Overwrites the two pad-count digits at header bytes 19 and 20.
    auto withHeader = [](Bytes file, uint8_t tens, uint8_t units) {
        file[19] = tens;
        file[20] = units;
        return file;
    };
    // Keeps the 25-byte header and the first bodyLength bytes of the body.
    auto cut = [](Bytes file, size_t bodyLength) {
        file.resize(25 + bodyLength);
        return file;
    };
    // XOR with 0x40 flips one bit.
    auto flip = [](Bytes file, size_t offset) {
        file[offset] ^= 0x40;
        return file;
    };
    // Each case must be reported damaged. In the aligned file the last block is 16 bytes of 16, so
    // p = 15 does not match it. For "block before the padding damaged": small is 137 bytes, offset
    // 117 is body byte 92, byte 12 of the second-to-last block; under CBC this flips byte 12 of
    // the last block's plaintext, which lies in its 12 pad bytes (100 = 96 + 4 data bytes).
    const struct {
        const char* what;
        Bytes file;
    } cases[] = {
        {"pad count 17", withHeader(small, 1, 7)},
        {"pad count 20", withHeader(small, 2, 0)},
        {"units digit 12", withHeader(small, 0, 12)},
        {"pad count 0,0 on a short last chunk", withHeader(small, 0, 0)},
        {"pad count 0,0 without padding block", withHeader(whole, 0, 0)},
        {"pad count 0,0 on an empty body", withHeader(cut(small, 0), 0, 0)},
        {"pad count 1 on an empty body", withHeader(cut(small, 0), 0, 1)},
        {"pad count 15 on an empty body", withHeader(cut(small, 0), 1, 5)},
        {"last chunk not whole blocks", cut(small, 111)},
        {"last chunk shorter than a block", cut(small, 8)},
        {"padding is not p bytes of p", withHeader(aligned, 1, 5)},
        {"padding block damaged", flip(small, small.size() - 1)},
        {"block before the padding damaged", flip(small, small.size() - 20)},
        {"body truncated mid-file", cut(three, 2 * kChunk - 1000)},
        {"body truncated to whole blocks", cut(three, kChunk + 4096)},
    };
    const std::string encPath = Join(folder, "damaged.enc"), outPath = Join(folder, "out.bin");
    for (const auto& c : cases) {
        WriteFile(encPath, c.file);
        MyAES aes;
        // Damage is found before the destination is created, so no partial plaintext remains.
        EXPECT_EQ(kLockwrenDamaged, aes.DecryptFile(encPath.c_str(), outPath.c_str(), kPass)) << c.what;
        EXPECT_FALSE(FileExists(outPath)) << c.what;
    }
}

TEST(Mends, FilesOf2GiBOrMoreAreRefused) {
    const std::string folder = FreshFolder();
    const std::string big = Join(folder, "big.bin"), outPath = Join(folder, "out.bin");
    // 2 GiB, that is 2^31 bytes.
    const uint64_t limit = uint64_t(1) << 31;
    // An empty plaintext encrypts to the 25-byte header alone, reused as the front of a 2 GiB
    // encrypted file.
    const Bytes header = Bytes(EncryptedBytes(folder, 0));

    // Plain sources: 2 GiB, and just under it where the encrypted file would reach 2 GiB.
    for (uint64_t length : {limit, limit + 4096, limit - 20}) {
        // For limit - 20 the remainder is 12 and p = 4, so the body is 2^31 - 16 and the header
        // takes the file to 2^31 + 9.
        MakeSparseFile(big, Bytes{0}, length);
        MyAES aes;
        EXPECT_EQ(kLockwrenTooLarge, aes.EncryptFile(big.c_str(), outPath.c_str(), kPass)) << length;
        EXPECT_FALSE(FileExists(outPath)) << length;
    }
    // An encrypted header in front of a 2 GiB file, in both directions.
    MakeSparseFile(big, header, limit);
    MyAES aes;
    // Both the decryption and the copying EncryptFile refuse it.
    EXPECT_EQ(kLockwrenTooLarge, aes.DecryptFile(big.c_str(), outPath.c_str(), kPass));
    EXPECT_EQ(kLockwrenTooLarge, aes.EncryptFile(big.c_str(), outPath.c_str(), kPass));
    EXPECT_FALSE(FileExists(outPath));
    // Removes the 2 GiB file so it does not stay behind in the folder.
    std::filesystem::remove(big);
}

#ifndef _WIN32
// A destination that stops growing part-way (a file size limit) fails the call, and no
// header-only or partial file is left to read back as a shorter plaintext.
TEST(Mends, FailedWritesLeaveNoDestination) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin"),
                      outPath = Join(folder, "out.bin");
    WriteFile(plainPath, Pattern(3 * kChunk, 3));
    WriteFile(encPath, EncryptedBytes(folder, 3 * kChunk));

    struct rlimit saved;
    ASSERT_EQ(0, getrlimit(RLIMIT_FSIZE, &saved));
    // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of ending the process.
    void (*previous)(int) = std::signal(SIGXFSZ, SIG_IGN);
    struct rlimit small = saved;
    // A limit of one chunk, so the three-chunk output cannot be written in full either way.
    small.rlim_cur = kChunk;
    ASSERT_EQ(0, setrlimit(RLIMIT_FSIZE, &small));
    MyAES aes;
    // Results are captured while the limit holds and checked only after it is restored, so no test
    // output is written under the limit.
    const int32_t encrypted = aes.EncryptFile(plainPath.c_str(), outPath.c_str(), kPass);
    const bool encryptLeftFile = FileExists(outPath);
    const int32_t decrypted = aes.DecryptFile(encPath.c_str(), outPath.c_str(), kPass);
    const bool decryptLeftFile = FileExists(outPath);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(kLockwrenFileError, encrypted);
    EXPECT_FALSE(encryptLeftFile);
    EXPECT_EQ(kLockwrenFileError, decrypted);
    EXPECT_FALSE(decryptLeftFile);
}
#endif
