// The encrypted-file layout and the described results of MyAES.
#include <gtest/gtest.h>

#include "aes_blocks.h"
#include "my_aes.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

// Passphrase shared by every test here; VerifierDigits(kPass) gives the 19 bytes each encrypted
// file must start with.
const char kPass[] = "correct horse";
// The table below implies kChunk = 133120, since a last chunk of 133104 bytes padded by 16 fills
// exactly one chunk.
const size_t kChunk = MyAES::kChunkSize;

// One expected result: plaintext length, total file length, and the pad count p as two decimal
// digits stored at header bytes 19 and 20, e.g. p = 15 is stored as 1, 5.
struct Layout {
    size_t plainLength;
    size_t fileLength;
    uint8_t tens, units;
};

// Runs each layout test twice: parameter true forces the table-driven AES and false the AES-NI
// path, and both must meet the same expectations.
class FileLayout : public testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        // The AES-NI run is skipped when the CPU lacks the instructions; GTEST_SKIP in SetUp also
        // skips the test body.
        if (!GetParam() && !lockwren::AesNiUsable()) GTEST_SKIP() << "no AES-NI on this CPU";
        lockwren::ForceTableAes(GetParam());
        folder = FreshFolder();
    }
    // Resets the forced choice to false so later tests in the process do not inherit table AES.
    void TearDown() override { lockwren::ForceTableAes(false); }
    std::string folder;
};

// Names the instances Tables (true) and AesNi (false) in test output.
INSTANTIATE_TEST_SUITE_P(Aes, FileLayout, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Tables" : "AesNi";
                         });

}  // namespace

// For each layout the file's length, header and body are checked, then the file is read back both
// to disk and into memory.
TEST_P(FileLayout, SizesHeadersBodiesAndRoundTrip) {
    // A short last chunk of n bytes gets p = 16 - n % 16 (1000 gives 8, so 1008 stored); 16 bytes
    // get a full padding block (32 stored); a file ending in whole chunks, the empty one included,
    // stores 1, 6 and adds nothing; a padded last chunk that exactly fills a chunk (remainder
    // 133104) stores 0, 0 so it is told apart from an unpadded whole chunk.
    const Layout layouts[] = {
        {0, 25, 1, 6},
        {15, 25 + 16, 0, 1},
        {16, 25 + 32, 1, 6},
        {133103, 25 + 133104, 0, 1},
        {133104, 25 + kChunk, 0, 0},  // padded last chunk fills a chunk and p = 16: marked
        {133105, 25 + kChunk, 1, 5},
        {133119, 25 + kChunk, 0, 1},
        {kChunk, 25 + kChunk, 1, 6},
        {kChunk + 1, 25 + kChunk + 16, 1, 5},
        {2 * kChunk, 25 + 2 * kChunk, 1, 6},
        {kChunk + 133104, 25 + 2 * kChunk, 0, 0},
        {3 * kChunk + 1000, 25 + 3 * kChunk + 1008, 0, 8},
        {9 * kChunk + 40, 25 + 9 * kChunk + 48, 0, 8},  // more chunks than one interleaved pass
        {16 * kChunk, 25 + 16 * kChunk, 1, 6},
    };
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin"),
                      backPath = Join(folder, "back.bin");
    // Computed once; it depends only on the passphrase.
    const Bytes verifier = VerifierDigits(kPass);
    for (const Layout& l : layouts) {
        SCOPED_TRACE(l.plainLength);
        const Bytes plain = Pattern(l.plainLength, static_cast<uint32_t>(l.plainLength));
        WriteFile(plainPath, plain);
        // A fresh writer per case, and a separate reader below, so no state carries from one call
        // to the next.
        MyAES writer;
        ASSERT_EQ(0, writer.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
        const Bytes enc = ReadFile(encPath);
        ASSERT_EQ(l.fileLength, enc.size());
        // Bytes 0-18 are the verifier, 19-20 the pad digits, 21-24 a fixed tag, and the body
        // starts at 25.
        EXPECT_EQ(verifier, Bytes(enc.begin(), enc.begin() + 19));
        const Bytes tail = {l.tens, l.units, 3, 9, 7, 6};
        EXPECT_EQ(tail, Bytes(enc.begin() + 19, enc.begin() + 25));
        // The body must match ReferenceBody byte for byte, not just decrypt back to the plaintext.
        EXPECT_TRUE(Bytes(enc.begin() + 25, enc.end()) == ReferenceBody(plain, kPass));

        MyAES reader;
        ASSERT_EQ(0, reader.DecryptFile(encPath.c_str(), backPath.c_str(), kPass));
        EXPECT_TRUE(ReadFile(backPath) == plain);
        PlainText memory;
        // The in-memory read must give the same plaintext as DecryptFile.
        ASSERT_EQ(0, reader.DecryptToMemory(encPath.c_str(), kPass, &memory));
        EXPECT_TRUE(Bytes(memory.data(), memory.data() + memory.size()) == plain);
    }
}

// Into memory, every refusal of DecryptFile gives the same code and leaves nothing.
TEST(FileFormat, DecryptToMemoryRefusesAsDecryptFile) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin"),
                      cutPath = Join(folder, "cut.bin"), outPath = Join(folder, "out.bin");
    WriteFile(plainPath, Pattern(5000, 7));
    MyAES aes;
    ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
    Bytes cut = ReadFile(encPath);
    // 5000 bytes make a body of 5008 (p = 8); dropping 16 leaves 4992, whole blocks whose last
    // block is no longer the padded one.
    cut.resize(cut.size() - 16);
    WriteFile(cutPath, cut);
    struct Call {
        const char* source;
        const char* passphrase;
    };
    const std::string missing = Join(folder, "missing.bin");
    // Six refusals: wrong passphrase, a plaintext source, a truncated body, a missing file, a null
    // source and a null passphrase.
    for (const Call& call : {Call{encPath.c_str(), "wrong"}, Call{plainPath.c_str(), kPass}, Call{cutPath.c_str(), kPass},
                             Call{missing.c_str(), kPass}, Call{nullptr, kPass}, Call{encPath.c_str(), nullptr}}) {
        SCOPED_TRACE(call.source ? call.source : "(null)");
        MyAES reader;
        // DecryptFile's nonzero code becomes the expectation that DecryptToMemory must match.
        const int32_t expected = reader.DecryptFile(call.source, outPath.c_str(), call.passphrase);
        EXPECT_NE(0, expected);
        PlainText memory;
        EXPECT_EQ(expected, reader.DecryptToMemory(call.source, call.passphrase, &memory));
        // A refused call leaves the PlainText empty and without a buffer.
        EXPECT_EQ(0u, memory.size());
        EXPECT_EQ(nullptr, memory.data());
    }
    // A null output pointer is refused as a null argument even with a good file and passphrase.
    EXPECT_EQ(kLockwrenNullArgument, aes.DecryptToMemory(encPath.c_str(), kPass, nullptr));
}

// Files written one chunk at a time for remainders 133105-133119 look like whole chunks
// by length; their pad count says otherwise, and the reader drops the padding.
TEST(FileFormat, ReadsPaddedLastChunkThatFillsAChunk) {
    const std::string folder = FreshFolder();
    const std::string encPath = Join(folder, "enc.bin"), backPath = Join(folder, "back.bin");
    // Remainders 133105, 133110, 133119 and 133112 after a whole chunk give p = 15, 10, 1 and 8,
    // so each padded last chunk fills exactly 133120 bytes.
    for (size_t length : {size_t(133105), size_t(133110), size_t(133119), kChunk + 133112}) {
        SCOPED_TRACE(length);
        const Bytes plain = Pattern(length, 3);
        const uint8_t pad = static_cast<uint8_t>(16 - length % 16);
        Bytes file = VerifierDigits(kPass);
        // The pad count goes in as two decimal digits, e.g. 10 as 1, 0.
        const Bytes tail = {static_cast<uint8_t>(pad / 10), static_cast<uint8_t>(pad % 10), 3, 9, 7, 6};
        file.insert(file.end(), tail.begin(), tail.end());
        const Bytes body = ReferenceBody(plain, kPass);
        // Guards the premise: the hand-built body is whole chunks, so only the header's p marks
        // the padding.
        ASSERT_EQ(0u, body.size() % kChunk);
        file.insert(file.end(), body.begin(), body.end());
        WriteFile(encPath, file);
        MyAES aes;
        ASSERT_EQ(0, aes.DecryptFile(encPath.c_str(), backPath.c_str(), kPass));
        EXPECT_TRUE(ReadFile(backPath) == plain);
    }
}

TEST(FileFormat, WrongPassphraseTouchesNothing) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin"),
                      outPath = Join(folder, "out.bin");
    WriteFile(plainPath, Pattern(1000, 1));
    MyAES aes;
    ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
    // A wrong passphrase is reported as kLockwrenFileError, not as damage, and no output file is
    // created.
    EXPECT_EQ(kLockwrenFileError, aes.DecryptFile(encPath.c_str(), outPath.c_str(), "wrong"));
    EXPECT_FALSE(FileExists(outPath));
    // Encrypting a file that is encrypted under another passphrase writes nothing either.
    EXPECT_EQ(kLockwrenFileError, aes.EncryptFile(encPath.c_str(), outPath.c_str(), "wrong"));
    EXPECT_FALSE(FileExists(outPath));
}

TEST(FileFormat, PlainSourcesAreNotEncryptedFiles) {
    const std::string folder = FreshFolder();
    const std::string source = Join(folder, "plain.txt"), outPath = Join(folder, "out.bin");
    Bytes looksLikeHeader = VerifierDigits(kPass);
    looksLikeHeader.insert(looksLikeHeader.end(), {1, 6, 3, 9, 7, 7});  // wrong tag
    // Each source must be reported as not encrypted and leave no output, including an empty file
    // and one with a matching verifier and valid pad count but a different tag.
    const Bytes sources[] = {
        Bytes{'h', 'e', 'l', 'l', 'o'},
        Bytes(24, 0),  // too short for a header, and no letters
        looksLikeHeader,
        Bytes(),
    };
    for (const Bytes& content : sources) {
        WriteFile(source, content);
        MyAES aes;
        EXPECT_EQ(kLockwrenNotEncrypted, aes.DecryptFile(source.c_str(), outPath.c_str(), kPass));
        EXPECT_FALSE(FileExists(outPath));
    }
}

// Encrypting an already encrypted file under its own passphrase copies it byte for byte over an
// existing destination instead of encrypting it again.
TEST(FileFormat, EncryptingAnEncryptedFileCopiesIt) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin"),
                      copyPath = Join(folder, "copy.bin");
    WriteFile(plainPath, Pattern(300000, 2));
    WriteFile(copyPath, Pattern(5, 1));  // overwritten
    MyAES aes;
    ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
    ASSERT_EQ(0, aes.EncryptFile(encPath.c_str(), copyPath.c_str(), kPass));
    EXPECT_TRUE(ReadFile(copyPath) == ReadFile(encPath));
}

TEST(FileFormat, MissingArgumentsAndFiles) {
    const std::string folder = FreshFolder();
    const std::string missing = Join(folder, "missing.bin"), outPath = Join(folder, "out.bin");
    const std::string present = Join(folder, "present.bin");
    WriteFile(present, Pattern(10, 1));
    MyAES aes;
    // Each of the three pointers is checked for null, in both directions.
    EXPECT_EQ(kLockwrenNullArgument, aes.EncryptFile(nullptr, outPath.c_str(), kPass));
    EXPECT_EQ(kLockwrenNullArgument, aes.EncryptFile(present.c_str(), nullptr, kPass));
    EXPECT_EQ(kLockwrenNullArgument, aes.EncryptFile(present.c_str(), outPath.c_str(), nullptr));
    EXPECT_EQ(kLockwrenNullArgument, aes.DecryptFile(nullptr, outPath.c_str(), kPass));
    EXPECT_EQ(kLockwrenNullArgument, aes.DecryptFile(present.c_str(), nullptr, kPass));
    EXPECT_EQ(kLockwrenNullArgument, aes.DecryptFile(present.c_str(), outPath.c_str(), nullptr));
    // A missing source is a file error and creates no output.
    EXPECT_EQ(kLockwrenFileError, aes.EncryptFile(missing.c_str(), outPath.c_str(), kPass));
    EXPECT_EQ(kLockwrenFileError, aes.DecryptFile(missing.c_str(), outPath.c_str(), kPass));
    EXPECT_FALSE(FileExists(outPath));
    // An unwritable destination: a folder that does not exist.
    const std::string nowhere = Join(Join(folder, "no-such-folder"), "out.bin");
    EXPECT_EQ(kLockwrenFileError, aes.EncryptFile(present.c_str(), nowhere.c_str(), kPass));
}

TEST(FileFormat, CheckHeaderClassifies) {
    const std::string folder = FreshFolder();
    const std::string plainPath = Join(folder, "plain.bin"), encPath = Join(folder, "enc.bin");
    WriteFile(plainPath, Pattern(15, 1));
    MyAES aes;
    ASSERT_EQ(0, aes.EncryptFile(plainPath.c_str(), encPath.c_str(), kPass));
    MyAES checker;
    // CheckHeader takes the passphrase first and the path second, the reverse of the file calls; 0
    // means the header matches this passphrase.
    EXPECT_EQ(0, checker.CheckHeader(kPass, encPath.c_str()));
    // Another passphrase gives kLockwrenFileError, four plain bytes kLockwrenNotEncrypted, and a
    // missing file kLockwrenFileError.
    EXPECT_EQ(kLockwrenFileError, checker.CheckHeader("other", encPath.c_str()));
    WriteFile(plainPath, Bytes{0, 1, 2, 'Z'});
    EXPECT_EQ(kLockwrenNotEncrypted, checker.CheckHeader(kPass, plainPath.c_str()));
    EXPECT_EQ(kLockwrenFileError, checker.CheckHeader(kPass, Join(folder, "none").c_str()));
}
