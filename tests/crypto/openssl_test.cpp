// Stored chunks checked by an independent AES: openssl enc (native tree only).
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "my_aes.h"
#include "test_support.h"

using namespace crypto_test;

namespace {

const char kPass[] = "open sesame";

// Decrypts one stored chunk with openssl under the key text's ASCII codes and a zero IV.
Bytes OpensslDecrypt(const std::string& folder, const Bytes& chunk, bool padded) {
    const std::string in = Join(folder, "chunk.bin"), out = Join(folder, "chunk.out");
    WriteFile(in, chunk);
    std::remove(out.c_str());
    const std::string key = KeyText(kPass);
    const std::string command = "openssl enc -d -aes-256-cbc " + std::string(padded ? "" : "-nopad ") +
                                "-K " + ToHex(Bytes(key.begin(), key.end())) +
                                " -iv 00000000000000000000000000000000 -in '" + in + "' -out '" + out + "'";
    EXPECT_EQ(0, std::system(command.c_str())) << command;
    return ReadFile(out);
}

}  // namespace

TEST(Openssl, KeyTextIsUpperCaseMd5OfThePassphrase) {
    const std::string command = "printf '%s' '" + std::string(kPass) + "' | openssl md5 -r";
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_NE(nullptr, pipe);
    char line[128] = {};
    ASSERT_NE(nullptr, fgets(line, sizeof line, pipe));
    pclose(pipe);
    std::string hex(line, 32);
    for (char& c : hex) c = static_cast<char>(toupper(c));
    EXPECT_EQ(hex, KeyText(kPass));
}

TEST(Openssl, DecryptsEveryStoredChunk) {
    const std::string folder = FreshFolder();
    const size_t chunk = MyAES::kChunkSize;
    const size_t lengths[] = {3 * chunk + 777, 2 * chunk, 9 * chunk + 16};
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
            const bool last = at + stored == enc.size();
            // Whole chunks carry no padding; a short last chunk carries PKCS#7 padding.
            const Bytes part = OpensslDecrypt(folder, Bytes(enc.begin() + static_cast<std::ptrdiff_t>(at),
                                                             enc.begin() + static_cast<std::ptrdiff_t>(at + stored)),
                                              last && length % chunk != 0);
            joined.insert(joined.end(), part.begin(), part.end());
        }
        EXPECT_TRUE(joined == plain);
    }
}
