/*
 * Helpers for the crypto tests: an empty folder per test under a work folder, whole-file byte
 * reads and writes, seeded byte patterns, hex conversion and a reference encrypted body.
 * FreshFolder places its folder with WorkFolder and builds paths with Join, so both use the
 * platform's separator. ReferenceBody sends the plaintext chunk by chunk through the library's
 * EncryptPadded, with a key from KeyText, to give the bytes a writer should store.
 */
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "cipher_context.h"
#include "my_aes.h"

namespace crypto_test {

namespace {

// The work folder as the program sees it: under Wine the Unix root is drive Z:.
std::string WorkFolder() {
    // The environment variable wins; otherwise the system temp folder is used.
    const char* work = std::getenv("KESTRANE_TEST_WORK");
    std::string path = work != nullptr ? work : std::filesystem::temp_directory_path().string();
#ifdef _WIN32
    // On a Windows build a Unix absolute path such as /tmp/w becomes Z:\tmp\w.
    if (!path.empty() && path[0] == '/') path = "Z:" + path;
    for (char& c : path) {
        if (c == '/') c = '\\';
    }
#endif
    return path;
}

}  // namespace

std::string FreshFolder() {
    // current_test_info is null outside a running test, so this may only be called from a test
    // body.
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized test names contain '/', which would otherwise add extra folder levels.
    for (char& c : name) {
        if (c == '/') c = '_';
    }
    const std::string folder = Join(WorkFolder(), name);
    // Removing the folder first leaves it empty even when an earlier run left files in it.
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    return folder;
}

std::string Join(const std::string& folder, const std::string& name) {
#ifdef _WIN32
    return folder + "\\" + name;
#else
    return folder + "/" + name;
#endif
}

Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    // A non-fatal check: an unreadable path records a failure and returns empty bytes.
    EXPECT_TRUE(in.good()) << path;
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const std::string& path, const Bytes& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
    // An ASSERT in a void helper returns from WriteFile only; the calling test goes on.
    ASSERT_TRUE(out.good()) << path;
}

bool FileExists(const std::string& path) { return std::filesystem::exists(path); }

void MakeSparseFile(const std::string& path, const Bytes& head, uint64_t length) {
    WriteFile(path, head);
    std::filesystem::resize_file(path, length);
}

Bytes Pattern(size_t length, uint32_t seed) {
    Bytes data(length);
    // Seed 0 starts from state 1, because xorshift started from zero stays at zero.
    uint32_t x = seed * 2654435761u + 1;
    for (uint8_t& b : data) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        // Each byte is bits 11 to 18 of the state after one xorshift step.
        b = static_cast<uint8_t>(x >> 11);
    }
    return data;
}

Bytes FromHex(const char* hex) {
    Bytes data;
    // The loop stops when either character of a pair is the terminator, so an odd trailing digit
    // is ignored.
    for (; hex[0] != '\0' && hex[1] != '\0'; hex += 2) {
        data.push_back(static_cast<uint8_t>(std::stoi(std::string(hex, 2), nullptr, 16)));
    }
    return data;
}

std::string ToHex(const Bytes& data) {
    std::string text;
    char two[3];
    for (uint8_t b : data) {
        // Each byte gives two lowercase digits; the buffer holds both plus the terminator.
        std::snprintf(two, sizeof two, "%02x", b);
        text += two;
    }
    return text;
}

Bytes ReferenceBody(const Bytes& plain, const std::string& passphrase) {
    const std::string key = KeyText(passphrase);
    CipherContext ctx;
    EXPECT_EQ(0, SetCipherKey(&ctx, 0, reinterpret_cast<const uint8_t*>(key.data())));
    const size_t chunk = MyAES::kChunkSize;
    // The 16 spare bytes leave room for the padding EncryptPadded may add.
    Bytes body, out(chunk + 16);
    for (size_t at = 0; at < plain.size(); at += chunk) {
        const size_t n = std::min(chunk, plain.size() - at);
        const int32_t produced = EncryptPadded(&ctx, plain.data() + at, static_cast<int32_t>(n), out.data());
        // A full chunk keeps only its chunk-size bytes and drops any padding, while a short last
        // chunk keeps all `produced` bytes. With chunk C and a 2.5C plaintext the body is C + C +
        // whatever the last half chunk produced; an empty plaintext gives an empty body.
        const size_t stored = n == chunk ? chunk : static_cast<size_t>(produced);
        body.insert(body.end(), out.begin(), out.begin() + static_cast<std::ptrdiff_t>(stored));
    }
    return body;
}

}  // namespace crypto_test
