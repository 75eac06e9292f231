// The exports of Lockwren.dll, loaded as the product loads it, under ANSI code page 936.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "my_aes.h"
#include "tests/common/ImportedMemoryStatus.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

// Signature of both exports: source path, destination path and passphrase as wide text, returning
// a result code. The tests expect 0 for success, -1 and -2 for refusals, 3 for low memory and 6
// when decrypting a file that is not encrypted.
typedef int32_t(__cdecl* HwlFunction)(const wchar_t*, const wchar_t*, const wchar_t*);

// Converts from the ANSI code page, 936 in these tests. The first call measures the length
// including the terminator, so the string is trimmed by one after it is filled.
std::wstring Wide(const std::string& text) {
    const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
    std::wstring wide(static_cast<size_t>(size), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], size);
    wide.resize(static_cast<size_t>(size - 1));
    return wide;
}

// Reverse conversion with no flags, so characters outside the code page become a best fit or the
// default character. This is the lossy narrow text that the narrow MyAES API receives.
std::string Narrow(const std::wstring& text) {
    const int size = WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.c_str(), -1, &narrow[0], size, nullptr, nullptr);
    narrow.resize(static_cast<size_t>(size - 1));
    return narrow;
}

// Reads the whole file byte by byte; a file that cannot be opened reads as empty, which then fails
// any content comparison.
Bytes ReadWide(const std::wstring& path) {
    Bytes data;
    FILE* f = _wfopen(path.c_str(), L"rb");
    if (f == nullptr) return data;
    int c;
    while ((c = fgetc(f)) != EOF) data.push_back(static_cast<uint8_t>(c));
    fclose(f);
    return data;
}

// An ASSERT here returns only from this helper; the calling test goes on and fails later on the
// absent file.
void WriteWide(const std::wstring& path, const Bytes& data) {
    FILE* f = _wfopen(path.c_str(), L"wb");
    ASSERT_NE(nullptr, f);
    fwrite(data.data(), 1, data.size(), f);
    fclose(f);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

class Exports : public testing::Test {
protected:
    // Loads the DLL once for the whole suite from the bin folder under KESTRANE_BINARY_DIR,
    // prefixed with Z: and with slashes turned into backslashes. A failing ASSERT leaves the
    // function pointers null, and SetUp then fails every test.
    static void SetUpTestSuite() {
        const char* binary = std::getenv("KESTRANE_BINARY_DIR");
        ASSERT_NE(nullptr, binary);
        std::wstring dll = L"Z:" + Wide(binary) + L"/bin/Lockwren.dll";
        for (wchar_t& c : dll) {
            if (c == L'/') c = L'\\';
        }
        s_module = LoadLibraryW(dll.c_str());
        ASSERT_NE(nullptr, s_module) << "cannot load Lockwren.dll";
        s_encrypt = reinterpret_cast<HwlFunction>(
            reinterpret_cast<void*>(GetProcAddress(s_module, "hwl_encrypt_file")));
        s_decrypt = reinterpret_cast<HwlFunction>(
            reinterpret_cast<void*>(GetProcAddress(s_module, "hwl_decrypt_file")));
    }
    static void TearDownTestSuite() {
        if (s_module != nullptr) FreeLibrary(s_module);
        s_module = nullptr;
    }
    // Each test works in the folder FreshFolder returns, converted to wide text.
    void SetUp() override {
        ASSERT_NE(nullptr, s_encrypt);
        ASSERT_NE(nullptr, s_decrypt);
        folder = Wide(FreshFolder());
    }

    // Shared by every test in the suite; set once in SetUpTestSuite.
    static HMODULE s_module;
    static HwlFunction s_encrypt, s_decrypt;
    std::wstring folder;
};

HMODULE Exports::s_module = nullptr;
HwlFunction Exports::s_encrypt = nullptr;
HwlFunction Exports::s_decrypt = nullptr;

}  // namespace

TEST_F(Exports, NullArgumentsTouchNothing) {
    const std::wstring source = folder + L"\\plain.bin", destination = folder + L"\\out.bin";
    WriteWide(source, Pattern(100, 1));
    for (HwlFunction f : {s_encrypt, s_decrypt}) {
        // Any null argument gives -2 on both exports; afterwards the destination must not exist
        // and the source must keep its bytes.
        EXPECT_EQ(-2, f(nullptr, destination.c_str(), L"pass"));
        EXPECT_EQ(-2, f(source.c_str(), nullptr, L"pass"));
        EXPECT_EQ(-2, f(source.c_str(), destination.c_str(), nullptr));
        EXPECT_EQ(-2, f(nullptr, nullptr, nullptr));
    }
    EXPECT_FALSE(Exists(destination));
    EXPECT_TRUE(ReadWide(source) == Pattern(100, 1));
}

// Chinese names and passphrase pass through code page 936: the narrow library call with
// the converted texts reads what the export wrote, and the other way round.
TEST_F(Exports, ChineseNamesAndPassphrase) {
    // The conversions and byte counts below assume code page 936; on any other code page the test
    // stops here.
    ASSERT_EQ(936u, GetACP());
    const std::wstring sub = folder + L"\\设置目录";
    ASSERT_TRUE(CreateDirectoryW(sub.c_str(), nullptr));
    const std::wstring source = sub + L"\\幻灯片 设置.ini", encrypted = sub + L"\\加密文件.bin",
                       back = sub + L"\\解密.ini";
    const std::wstring passphrase = L"秘密口令-2026";
    const Bytes plain = Pattern(140000, 8);
    WriteWide(source, plain);

    ASSERT_EQ(0, s_encrypt(source.c_str(), encrypted.c_str(), passphrase.c_str()));
    const std::string narrowPass = Narrow(passphrase);
    // The four Chinese characters take two bytes each and "-2026" takes five, 13 bytes in all.
    ASSERT_EQ(narrowPass.size(), 13u) << "two bytes per Chinese character in GBK";
    const Bytes enc = ReadWide(encrypted);
    ASSERT_GE(enc.size(), 25u);
    // The file starts with the 19 verifier digits derived from the narrow passphrase, so the
    // export must hash the converted text byte for byte.
    EXPECT_EQ(VerifierDigits(narrowPass), Bytes(enc.begin(), enc.begin() + 19));

    MyAES aes;
    // Cross-check: the narrow MyAES API decrypts the export's file, and then the export decrypts
    // it again into the same path after that file is deleted.
    ASSERT_EQ(0, aes.DecryptFile(Narrow(encrypted).c_str(), Narrow(back).c_str(), narrowPass.c_str()));
    EXPECT_TRUE(ReadWide(back) == plain);
    DeleteFileW(back.c_str());
    ASSERT_EQ(0, s_decrypt(encrypted.c_str(), back.c_str(), passphrase.c_str()));
    EXPECT_TRUE(ReadWide(back) == plain);

    // A wrong passphrase gives -1 and leaves no output file.
    EXPECT_EQ(-1, s_decrypt(encrypted.c_str(), (sub + L"\\错.ini").c_str(), L"另一个口令"));
    EXPECT_FALSE(Exists(sub + L"\\错.ini"));
}

// A passphrase must reach the code page exactly for a new file: "?" in place of each
// lost character would let any other such text open it. Files that already exist were
// made from the converted text, and decryption keeps that conversion so they still open.
TEST_F(Exports, PassphrasesOutsideTheCodePageEncryptNothingAndOldFilesStillOpen) {
    ASSERT_EQ(936u, GetACP());
    struct Case {
        const char* what;
        std::wstring passphrase;
        bool exact;  // has an exact form in code page 936
    };
    // exact means the passphrase converts to code page 936 without loss. A real "?" must still be
    // accepted, while the best fit of "â" counts as loss.
    const Case cases[] = {
        {"GBK Chinese", L"秘密口令", true},
        {"ASCII with a real question mark", L"what? key", true},
        {"Arabic", L"\u0633\u0644\u0627\u0645", false},
        {"Hebrew", L"\u05e9\u05dc\u05d5\u05dd", false},
        {"emoji", L"\U0001f511\U0001f512", false},
        {"Thai behind ASCII", L"key \u0e01\u0e02", false},
        {"a best-fit letter", L"p\u00e2te", false},
    };
    const std::wstring source = folder + L"\\plain.bin";
    const Bytes plain = Pattern(1000, 5);
    WriteWide(source, plain);
    int n = 0;
    for (const Case& c : cases) {
        const std::wstring encrypted = folder + L"\\enc" + std::to_wstring(n) + L".bin";
        const std::wstring back = folder + L"\\back" + std::to_wstring(n++) + L".bin";
        const std::string narrowPass = Narrow(c.passphrase);
        // Exact passphrases encrypt, and the file stores the verifier digits of their converted
        // text.
        if (c.exact) {
            ASSERT_EQ(0, s_encrypt(source.c_str(), encrypted.c_str(), c.passphrase.c_str())) << c.what;
            const Bytes enc = ReadWide(encrypted);
            ASSERT_GE(enc.size(), 25u) << c.what;
            EXPECT_EQ(VerifierDigits(narrowPass), Bytes(enc.begin(), enc.begin() + 19)) << c.what;
        } else {
            // Inexact passphrases are refused with -1 and no file. The case then writes the file
            // through MyAES under the lossy narrow text, so the decrypt below opens it with the
            // same wide passphrase.
            EXPECT_EQ(-1, s_encrypt(source.c_str(), encrypted.c_str(), c.passphrase.c_str())) << c.what;
            EXPECT_FALSE(Exists(encrypted)) << c.what;
            // A file from before, made under the converted text, as the export used to.
            MyAES aes;
            ASSERT_EQ(0, aes.EncryptFile(Narrow(source).c_str(), Narrow(encrypted).c_str(), narrowPass.c_str()))
                << c.what;
        }
        // Decryption converts the passphrase the same way for both kinds of file, so both open.
        EXPECT_EQ(0, s_decrypt(encrypted.c_str(), back.c_str(), c.passphrase.c_str())) << c.what;
        EXPECT_TRUE(ReadWide(back) == plain) << c.what;
        // Refused or not, the source is untouched.
        EXPECT_TRUE(ReadWide(source) == plain) << c.what;
    }
    // The weakness that refusing closes: an old file opens with any text of the same
    // length outside the code page.
    const std::wstring arabicFile = folder + L"\\enc2.bin", opened = folder + L"\\hebrew.bin";
    // enc2.bin is the Arabic case's file, written under the lossy text. The four-character Hebrew
    // passphrase, also outside the code page, is expected to open it.
    EXPECT_EQ(0, s_decrypt(arabicFile.c_str(), opened.c_str(), L"\u05e9\u05dc\u05d5\u05dd"));
    EXPECT_TRUE(ReadWide(opened) == plain);
}

TEST_F(Exports, CodesPassThrough) {
    const std::wstring plain = folder + L"\\plain.txt", out = folder + L"\\out.bin";
    WriteWide(plain, Bytes{'t', 'e', 'x', 't'});
    // Decrypting a file that is not encryption output gives 6, and encrypting onto the source
    // itself or from a nonexistent file gives -1. None of these calls creates out.bin or changes
    // plain.txt.
    EXPECT_EQ(6, s_decrypt(plain.c_str(), out.c_str(), L"pass"));
    EXPECT_EQ(-1, s_encrypt(plain.c_str(), plain.c_str(), L"pass"));
    EXPECT_EQ(-1, s_encrypt((folder + L"\\missing").c_str(), out.c_str(), L"pass"));
    EXPECT_FALSE(Exists(out));
    EXPECT_TRUE(ReadWide(plain) == (Bytes{'t', 'e', 'x', 't'}));
}

// A path the code page cannot express is a file that cannot be opened: code 936 has no
// "â", and its best-fit "a" would name another file. Nothing is read or written, the
// look-alike files keep their content. The passphrase above keeps its conversion.
TEST_F(Exports, PathsOutsideTheCodePageAreRefusedBeforeAnyFileIsTouched) {
    ASSERT_EQ(936u, GetACP());
    // ab.bin is the look-alike of "âb.bin", and enc_a.bin, a copy of enc.bin, is the look-alike of
    // "enc_â.bin". If "â" became "a" by best fit, the calls below would reach these files.
    const std::wstring plain = folder + L"\\plain.bin", lookAlike = folder + L"\\ab.bin";
    WriteWide(plain, Pattern(50, 3));
    WriteWide(lookAlike, Pattern(70, 4));
    ASSERT_EQ(0, s_encrypt(plain.c_str(), (folder + L"\\enc.bin").c_str(), L"pass"));
    const Bytes encrypted = ReadWide(folder + L"\\enc.bin");
    WriteWide(folder + L"\\enc_a.bin", encrypted);

    struct Case {
        const char* what;
        HwlFunction* function;
        std::wstring source, destination;
    };
    // The unpaired surrogate 0xD800 is not valid UTF-16, so no code page can express it, and that
    // path is refused too.
    const Case cases[] = {
        {"encrypt to \\u00e2b.bin", &s_encrypt, plain, folder + L"\\\u00e2b.bin"},
        {"encrypt from \\u00e2b.bin", &s_encrypt, folder + L"\\\u00e2b.bin", folder + L"\\new.bin"},
        {"decrypt from enc_\\u00e2.bin", &s_decrypt, folder + L"\\enc_\u00e2.bin", folder + L"\\new.bin"},
        {"decrypt to \\u00e2b.bin", &s_decrypt, folder + L"\\enc.bin", folder + L"\\\u00e2b.bin"},
        {"unpaired surrogate", &s_encrypt, plain, folder + L"\\\xd800.bin"},
    };
    for (const Case& c : cases) {
        // Every case gives -1, leaves the look-alike intact and creates no new.bin.
        EXPECT_EQ(-1, (*c.function)(c.source.c_str(), c.destination.c_str(), L"pass")) << c.what;
        EXPECT_TRUE(ReadWide(lookAlike) == Pattern(70, 4)) << c.what;
        EXPECT_FALSE(Exists(folder + L"\\new.bin")) << c.what;
    }
    EXPECT_TRUE(ReadWide(plain) == Pattern(50, 3));
    EXPECT_TRUE(ReadWide(folder + L"\\enc.bin") == encrypted);
}

// Free memory is the first thing checked: at 2 * 133120 + 16 bytes or less every call
// gives 3, whatever else is wrong with it, and touches nothing; one byte more and each
// call gives its own answer.
TEST_F(Exports, LowMemoryIsReportedBeforeAnyOtherRefusal) {
    ASSERT_EQ(936u, GetACP());
    const std::wstring plain = folder + L"\\plain.bin", encrypted = folder + L"\\enc.bin",
                       out = folder + L"\\out.bin";
    WriteWide(plain, Pattern(300, 6));
    ASSERT_EQ(0, s_encrypt(plain.c_str(), encrypted.c_str(), L"pass"));
    const Bytes enc = ReadWide(encrypted);

    struct Case {
        const char* what;
        HwlFunction* function;
        std::wstring source, destination, passphrase;
        int32_t withMemory;
    };
    const Case cases[] = {
        {"encrypt onto its own source", &s_encrypt, plain, plain, L"pass", -1},
        {"decrypt onto its own source", &s_decrypt, encrypted, encrypted, L"pass", -1},
        {"encrypt to a path outside the code page", &s_encrypt, plain, folder + L"\\\u00e2.bin", L"pass", -1},
        {"encrypt under a passphrase outside the code page", &s_encrypt, plain, out, L"\u0633\u0644", -1},
        {"decrypt under another passphrase", &s_decrypt, encrypted, out, L"other", -1},
        {"decrypt a plain file", &s_decrypt, plain, out, L"pass", 6},
        {"encrypt", &s_encrypt, plain, out, L"pass", 0},
        {"decrypt", &s_decrypt, encrypted, out, L"pass", 0},
    };
    // 2 * 133120 + 16 = 266256 bytes: at this reported free memory every call gives 3, and at
    // 266257 each call gives its own code.
    const DWORDLONG limit = 2 * 133120 + 16;
    for (const Case& c : cases) {
        // The "encrypt" and "decrypt" cases create out.bin, so it is removed first, or the next
        // case's existence check would fail.
        DeleteFileW(out.c_str());
        {
            // Patches the DLL's import of GlobalMemoryStatusEx only for this block; the scope ends
            // the patch before the files are checked.
            ImportedMemoryStatus low(s_module, limit);
            ASSERT_TRUE(low.active()) << "Lockwren.dll does not import GlobalMemoryStatusEx";
            EXPECT_EQ(3, (*c.function)(c.source.c_str(), c.destination.c_str(), c.passphrase.c_str())) << c.what;
        }
        EXPECT_FALSE(Exists(out)) << c.what;
        EXPECT_TRUE(ReadWide(plain) == Pattern(300, 6)) << c.what;
        EXPECT_TRUE(ReadWide(encrypted) == enc) << c.what;
        {
            // One byte above the limit, the same call returns withMemory: -1 for the refusals, 6
            // for the plain file, and 0 when it succeeds.
            ImportedMemoryStatus enough(s_module, limit + 1);
            EXPECT_EQ(c.withMemory, (*c.function)(c.source.c_str(), c.destination.c_str(), c.passphrase.c_str()))
                << c.what;
        }
    }
}
