// Known answers and the result codes of CipherContext, on both block implementations.
#include <gtest/gtest.h>

#include <cstring>

#include "aes_blocks.h"
#include "cipher_context.h"
#include "test_support.h"

using crypto_test::Bytes;
using crypto_test::FromHex;
using crypto_test::Pattern;
using crypto_test::ToHex;

namespace {

// AES-256 key for the Fips197AppendixC3 known answer.
const char kFipsKey[] = "000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f";
// AES-256 CBC key, IV, four-block plaintext and ciphertext used by Sp800_38aCbcAes256.
const char kSpKey[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
const char kSpIv[] = "000102030405060708090a0b0c0d0e0f";
const char kSpPlain[] =
    "6bc1bee22e409f96e93d7e117393172aae2d8a571e03ac9c9eb76fac45af8e51"
    "30c81c46a35ce411e5fbc1191a0a52eff69f2445df4f9b17ad2b417be66c3710";
const char kSpCipher[] =
    "f58c4c04d6e5f1ba779eabfb5f7bfbd69cfc4e967edb808d679f777bc6702c7d"
    "39f23369a9d9bacfa530e26304231461b2eb05e2c39be9fcda6c19078c6a9d1b";

// Direction 0 keys for encryption and 1 for decryption. Failures use EXPECT because ASSERT cannot
// appear in a function that returns a value, so the test goes on with an unready context.
CipherContext Keyed(int32_t direction, const Bytes& key) {
    CipherContext ctx;
    EXPECT_EQ(0, SetCipherKey(&ctx, direction, key.data()));
    return ctx;
}

// Sizes the output for PKCS#7 padding, which always adds 1 to 16 bytes: 5 bytes give 16, 16 give
// 32 and 63 give 64. EncryptPadded returns the byte count written, which must equal that size.
Bytes Encrypt(const Bytes& key, const Bytes& plain) {
    const CipherContext ctx = Keyed(0, key);
    Bytes out(plain.size() / 16 * 16 + 16);
    EXPECT_EQ(static_cast<int32_t>(out.size()),
              EncryptPadded(&ctx, plain.data(), static_cast<int32_t>(plain.size()), out.data()));
    return out;
}

// DecryptBlocks takes and returns lengths in bits, hence 8 * size. The result keeps the padding,
// so callers strip or check it themselves.
Bytes Decrypt(const Bytes& key, const Bytes& cipher) {
    const CipherContext ctx = Keyed(1, key);
    Bytes out(cipher.size());
    EXPECT_EQ(static_cast<int32_t>(8 * cipher.size()),
              DecryptBlocks(&ctx, cipher.data(), static_cast<int32_t>(8 * cipher.size()), out.data()));
    return out;
}

// Runs each test once on the table path and once on AES-NI (where the CPU has it).
class CipherPaths : public testing::TestWithParam<bool> {
protected:
    // A parameter of true forces the table implementation; false keeps AES-NI and is skipped where
    // the CPU lacks it.
    void SetUp() override {
        const bool table = GetParam();
        if (!table && !lockwren::AesNiUsable()) GTEST_SKIP() << "no AES-NI on this CPU";
        lockwren::ForceTableAes(table);
    }
    // ForceTableAes is process-wide, so it is reset after each test to keep later tests, including
    // the plain Cipher ones, on the default path.
    void TearDown() override { lockwren::ForceTableAes(false); }
};

INSTANTIATE_TEST_SUITE_P(Aes, CipherPaths, testing::Values(true, false),
                         [](const testing::TestParamInfo<bool>& param) {
                             return param.param ? "Tables" : "AesNi";
                         });

}  // namespace

TEST_P(CipherPaths, Fips197AppendixC3) {
    const Bytes key = FromHex(kFipsKey), plain = FromHex("00112233445566778899aabbccddeeff");
    const Bytes out = Encrypt(key, plain);
    EXPECT_EQ("8ea2b7ca516745bfeafc49904b496089", ToHex(Bytes(out.begin(), out.begin() + 16)));
    // The second block is sixteen 16s chained to the first.
    Bytes pad(16, 16);
    // Padding a 16-byte input adds a full block of sixteen 16s, which CBC XORs with the first
    // ciphertext block before encrypting. Encrypting that XOR from the zero vector must give the
    // second ciphertext block; only padBlock's first 16 bytes count, because Encrypt pads again.
    for (int i = 0; i < 16; ++i) pad[i] ^= out[i];
    const Bytes padBlock = Encrypt(key, pad);
    EXPECT_EQ(Bytes(padBlock.begin(), padBlock.begin() + 16), Bytes(out.begin() + 16, out.end()));

    // Decryption leaves the padding in place: the first block returns to the plaintext and the
    // second is all 16s.
    const Bytes back = Decrypt(key, out);
    EXPECT_EQ(plain, Bytes(back.begin(), back.begin() + 16));
    EXPECT_EQ(Bytes(16, 16), Bytes(back.begin() + 16, back.end()));
}

// SP 800-38A F.2.5 / F.2.6 use a nonzero IV: folding it into the first plaintext block
// gives the same chain from the zero vector.
TEST_P(CipherPaths, Sp800_38aCbcAes256) {
    const Bytes key = FromHex(kSpKey), iv = FromHex(kSpIv), cipher = FromHex(kSpCipher);
    Bytes plain = FromHex(kSpPlain);
    // Every Encrypt call starts from a zero IV, so the IV is XORed into the first block by hand.
    // The first 64 output bytes must then match the vector, and the last 16 are padding.
    for (int i = 0; i < 16; ++i) plain[i] ^= iv[i];
    const Bytes out = Encrypt(key, plain);
    EXPECT_EQ(kSpCipher, ToHex(Bytes(out.begin(), out.begin() + 64)));

    Bytes back = Decrypt(key, cipher);
    // Decrypting from the zero IV leaves the IV XORed into the first block, so it is removed
    // afterwards; the vector's 64 bytes contain no padding to strip.
    for (int i = 0; i < 16; ++i) back[i] ^= iv[i];
    EXPECT_EQ(kSpPlain, ToHex(back));
}

TEST_P(CipherPaths, RoundTripAddsPkcs7PaddingAtEveryLength) {
    const Bytes key = Pattern(32, 7);
    for (size_t n = 1; n <= 300; ++n) {
        const Bytes plain = Pattern(n, static_cast<uint32_t>(n));
        const Bytes out = Encrypt(key, plain);
        // Each length from 1 to 300 grows to the next multiple of 16, or by a full block when
        // already aligned: n = 32 gives 48, and n = 33 also gives 48.
        ASSERT_EQ(n / 16 * 16 + 16, out.size());
        const Bytes back = Decrypt(key, out);
        // The pad byte equals the pad length: n = 33 gives 15 bytes of 15, and n = 32 gives 16
        // bytes of 16.
        const uint8_t pad = static_cast<uint8_t>(16 - n % 16);
        ASSERT_EQ(plain, Bytes(back.begin(), back.begin() + static_cast<std::ptrdiff_t>(n))) << n;
        ASSERT_EQ(Bytes(pad, pad), Bytes(back.begin() + static_cast<std::ptrdiff_t>(n), back.end())) << n;
    }
}

TEST_P(CipherPaths, EveryCallStartsFromTheZeroVector) {
    const Bytes key = Pattern(32, 1), a = Pattern(32, 2), b = Pattern(16, 3);
    Bytes joined = a;
    joined.insert(joined.end(), b.begin(), b.end());
    const Bytes together = Encrypt(key, joined);
    const Bytes separate = Encrypt(key, b);  // on a fresh record: same as a second call
    const CipherContext ctx = Keyed(0, key);
    Bytes first(48), second(32);
    // Two calls on one context: if the chain carried over between calls, the second output would
    // differ from a fresh encryption of b.
    EncryptPadded(&ctx, a.data(), 32, first.data());
    EncryptPadded(&ctx, b.data(), 16, second.data());
    EXPECT_EQ(separate, second);
    // Within one call, b follows a's last ciphertext block, so it must encrypt differently from b
    // alone.
    EXPECT_NE(Bytes(together.begin() + 32, together.begin() + 48), Bytes(second.begin(), second.begin() + 16));
}

TEST_P(CipherPaths, InterleavedChainsMatchOneChunkAtATime) {
    const Bytes key = Pattern(32, 11);
    const CipherContext ctx = Keyed(0, key);
    // Each chain is 37 blocks.
    const int32_t chainBytes = 16 * 37;
    for (int32_t chains = 1; chains <= 17; ++chains) {
        Bytes data = Pattern(static_cast<size_t>(chains * chainBytes), static_cast<uint32_t>(chains));
        Bytes expected;
        // Reference output: each chunk encrypted alone from the zero IV, with the padding block
        // that EncryptPadded appends dropped.
        for (int32_t i = 0; i < chains; ++i) {
            Bytes out(static_cast<size_t>(chainBytes) + 16);
            EncryptPadded(&ctx, data.data() + i * chainBytes, chainBytes, out.data());
            expected.insert(expected.end(), out.begin(), out.end() - 16);
        }
        // EncryptChains encrypts the buffer in place as that many independent CBC chains without
        // padding. For each count from 1 to 17 it must return 0 and match the reference.
        ASSERT_EQ(0, lockwren::EncryptChains(&ctx, data.data(), chains, chainBytes));
        ASSERT_EQ(expected, data) << chains << " chains";
    }
}

TEST_P(CipherPaths, InPlaceEqualsSeparateBuffers) {
    const Bytes key = Pattern(32, 5), plain = Pattern(16 * 20 + 5, 6);
    const Bytes cipher = Encrypt(key, plain);
    Bytes inPlace = plain;
    // The buffer grows to hold the padding before encrypting in place: 325 bytes become 336.
    inPlace.resize(cipher.size());
    const CipherContext enc = Keyed(0, key), dec = Keyed(1, key);
    EncryptPadded(&enc, inPlace.data(), static_cast<int32_t>(plain.size()), inPlace.data());
    EXPECT_EQ(cipher, inPlace);
    // Decrypting in place must give the same bytes as decrypting into a separate buffer.
    DecryptBlocks(&dec, inPlace.data(), static_cast<int32_t>(8 * inPlace.size()), inPlace.data());
    EXPECT_EQ(Decrypt(key, cipher), inPlace);
}

TEST(Cipher, TablesAndAesNiAgree) {
    if (!lockwren::AesNiUsable()) GTEST_SKIP() << "no AES-NI on this CPU";
    // A 16009-byte input is encrypted once with AES-NI and once with forced tables, and the two
    // ciphertexts must be identical. The table path must also decrypt the AES-NI output the same
    // way AES-NI does.
    const Bytes key = Pattern(32, 21), plain = Pattern(16 * 1000 + 9, 22);
    const Bytes fast = Encrypt(key, plain);
    lockwren::ForceTableAes(true);
    const Bytes slow = Encrypt(key, plain);
    const Bytes slowBack = Decrypt(key, fast);
    lockwren::ForceTableAes(false);
    EXPECT_EQ(fast, slow);
    EXPECT_EQ(Decrypt(key, fast), slowBack);
}

TEST(Cipher, KeyingRefusals) {
    const Bytes key = Pattern(32, 1);
    CipherContext ctx;
    // Directions other than 0 and 1 are refused, and the context stays marked not ready (nNotReady
    // 1).
    EXPECT_EQ(kCipherBadDirection, SetCipherKey(&ctx, 2, key.data()));
    EXPECT_EQ(1, ctx.nNotReady);
    EXPECT_EQ(kCipherBadDirection, SetCipherKey(&ctx, -1, key.data()));
    EXPECT_EQ(kCipherNoKey, SetCipherKey(&ctx, 0, nullptr));
    EXPECT_EQ(1, ctx.nNotReady);
    Bytes in(32, 1), out(48, 0xAA);
    // An unkeyed context refuses both operations and leaves the output's 0xAA fill untouched.
    EXPECT_EQ(kCipherNotReady, EncryptPadded(&ctx, in.data(), 32, out.data()));
    EXPECT_EQ(kCipherNotReady, DecryptBlocks(&ctx, in.data(), 256, out.data()));
    EXPECT_EQ(Bytes(48, 0xAA), out);

    // Keying for decryption sets nMode 1, 14 rounds for the 32-byte key, and a zero IV.
    EXPECT_EQ(0, SetCipherKey(&ctx, 1, key.data()));
    EXPECT_EQ(1, ctx.nMode);
    EXPECT_EQ(14, ctx.nRounds);
    EXPECT_EQ(Bytes(16, 0), Bytes(ctx.iv, ctx.iv + 16));
}

TEST(Cipher, DataOperationResults) {
    const Bytes key = Pattern(32, 2), in = Pattern(64, 3);
    const CipherContext enc = Keyed(0, key), dec = Keyed(1, key);
    Bytes out(96, 0xAA);

    // Wrong direction: refused, output untouched.
    EXPECT_EQ(kCipherNotReady, EncryptPadded(&dec, in.data(), 16, out.data()));
    // EncryptPadded on a decryption context reports not ready, while DecryptBlocks on an
    // encryption context has its own wrong-direction code.
    EXPECT_EQ(kCipherWrongDirection, DecryptBlocks(&enc, in.data(), 128, out.data()));
    EXPECT_EQ(Bytes(96, 0xAA), out);

    // Nothing to do.
    EXPECT_EQ(0, EncryptPadded(&enc, in.data(), 0, out.data()));
    // Zero or negative lengths and a null input return 0 without writing anything.
    EXPECT_EQ(0, EncryptPadded(&enc, in.data(), -16, out.data()));
    EXPECT_EQ(0, EncryptPadded(&enc, nullptr, 16, out.data()));
    EXPECT_EQ(0, DecryptBlocks(&dec, in.data(), 0, out.data()));
    EXPECT_EQ(0, DecryptBlocks(&dec, nullptr, 128, out.data()));
    EXPECT_EQ(Bytes(96, 0xAA), out);

    // The result is the byte count written: the input rounded down to whole blocks plus one block
    // of padding.
    EXPECT_EQ(16, EncryptPadded(&enc, in.data(), 1, out.data()));
    EXPECT_EQ(32, EncryptPadded(&enc, in.data(), 16, out.data()));
    EXPECT_EQ(64, EncryptPadded(&enc, in.data(), 63, out.data()));

    // Lengths in bits: 20 bytes are one whole block; only 16 bytes are written.
    Bytes plain(32, 0xAA);
    EXPECT_EQ(128, DecryptBlocks(&dec, in.data(), 8 * 20, plain.data()));
    EXPECT_EQ(Bytes(16, 0xAA), Bytes(plain.begin() + 16, plain.end()));
    // 127 bits is less than a block, so nothing is done; 300 bits rounds down to two blocks, 256.
    EXPECT_EQ(0, DecryptBlocks(&dec, in.data(), 127, plain.data()));
    EXPECT_EQ(256, DecryptBlocks(&dec, in.data(), 300, plain.data()));
}
