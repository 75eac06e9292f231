// Decryption side of the cipher: DecryptBlocks and the table-driven equivalent
// inverse cipher. Kept apart from encryption so a decrypt-only link stays small.
#include <cstring>

#include "aes_blocks.h"
#include "aes_tables.h"
#include "byte_order.h"
#include "cipher_context.h"
#include "secure_wipe.h"

namespace lockwren {

namespace {

// Inverse S-box and four decryption tables. Each table folds InvSubBytes with one rotation of the
// InvMixColumns coefficients, so a round costs four lookups per column.
constexpr ByteTable kInvBox = MakeInverseSbox(MakeSbox());
constexpr WordTable kTd0 = MakeRoundTable(kInvBox, 14, 9, 13, 11);
constexpr WordTable kTd1 = MakeRoundTable(kInvBox, 11, 14, 9, 13);
constexpr WordTable kTd2 = MakeRoundTable(kInvBox, 13, 11, 14, 9);
constexpr WordTable kTd3 = MakeRoundTable(kInvBox, 9, 13, 11, 14);

// Checks two known inverse S-box entries at compile time, so a faulty table generator fails the
// build.
static_assert(kInvBox.v[0x63] == 0x00 && kInvBox.v[0xed] == 0x53, "inverse S-box");

// The last round has no InvMixColumns, so only inverse S-box bytes are taken. Byte i of the result
// comes from argument i, and callers pick those arguments to follow inverse ShiftRows.
inline uint32_t FinalColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return static_cast<uint32_t>(kInvBox.v[B0(a)]) | static_cast<uint32_t>(kInvBox.v[B1(b)]) << 8 |
           static_cast<uint32_t>(kInvBox.v[B2(c)]) << 16 |
           static_cast<uint32_t>(kInvBox.v[B3(d)]) << 24;
}

// Equivalent inverse cipher: round keys used from the last to the first.
inline void DecryptBlock(const uint32_t rk[60], uint32_t s[4]) {
    uint32_t s0 = s[0] ^ rk[56], s1 = s[1] ^ rk[57], s2 = s[2] ^ rk[58], s3 = s[3] ^ rk[59];
    // Rounds 13 down to 1 expect round keys that have already passed through InvMixColumns, which
    // SetCipherKey does for direction 1.
    for (int r = 13; r > 0; --r) {
        const uint32_t* k = rk + 4 * r;
        // Inverse ShiftRows moves row r right by r, so for column 0 row 1 comes from column 3
        // (s3), row 2 from s2 and row 3 from s1.
        const uint32_t t0 = kTd0.v[B0(s0)] ^ kTd1.v[B1(s3)] ^ kTd2.v[B2(s2)] ^ kTd3.v[B3(s1)] ^ k[0];
        const uint32_t t1 = kTd0.v[B0(s1)] ^ kTd1.v[B1(s0)] ^ kTd2.v[B2(s3)] ^ kTd3.v[B3(s2)] ^ k[1];
        const uint32_t t2 = kTd0.v[B0(s2)] ^ kTd1.v[B1(s1)] ^ kTd2.v[B2(s0)] ^ kTd3.v[B3(s3)] ^ k[2];
        const uint32_t t3 = kTd0.v[B0(s3)] ^ kTd1.v[B1(s2)] ^ kTd2.v[B2(s1)] ^ kTd3.v[B3(s0)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    // Round key 0 is used unchanged to close the cipher.
    s[0] = FinalColumn(s0, s3, s2, s1) ^ rk[0];
    s[1] = FinalColumn(s1, s0, s3, s2) ^ rk[1];
    s[2] = FinalColumn(s2, s1, s0, s3) ^ rk[2];
    s[3] = FinalColumn(s3, s2, s1, s0) ^ rk[3];
}

}  // namespace

void TableDecryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                     size_t blocks, uint8_t chain[16]) {
    uint32_t rk[60];
    for (int i = 0; i < 60; ++i) rk[i] = Load32Le(roundKeys[i / 4] + 4 * (i % 4));
    uint32_t c[4];
    for (int j = 0; j < 4; ++j) c[j] = Load32Le(chain + 4 * j);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        uint32_t s[4], next[4];
        // The ciphertext is kept in next before out is written, so decrypting in place still
        // chains from the right block.
        for (int j = 0; j < 4; ++j) s[j] = next[j] = Load32Le(in + 4 * j);
        DecryptBlock(rk, s);
        for (int j = 0; j < 4; ++j) {
            Store32Le(out + 4 * j, s[j] ^ c[j]);
            c[j] = next[j];
        }
    }
    // The last ciphertext block goes back into chain so that a further call could continue the
    // stream.
    for (int j = 0; j < 4; ++j) Store32Le(chain + 4 * j, c[j]);
    SecureWipe(rk, sizeof rk);
}

}  // namespace lockwren

int32_t DecryptBlocks(const CipherContext* ctx, const uint8_t* input, int32_t bits,
                      uint8_t* output) {
    if (ctx == nullptr || ctx->nNotReady != 0) return kCipherNotReady;
    if (ctx->nDirection != 1) return kCipherWrongDirection;
    if (input == nullptr || output == nullptr || bits <= 0) return 0;
    // Bits round down to whole blocks: 300 bits give 2 blocks and a return of 256. A partial last
    // block is neither read nor written.
    const size_t blocks = static_cast<size_t>(bits) / 128;
    uint8_t chain[16];
    // Each call starts again from ctx->iv and then drops the updated chain, so separate calls do
    // not continue one CBC stream.
    std::memcpy(chain, ctx->iv, sizeof chain);
    if (lockwren::AesNiUsable()) {
        lockwren::NiDecryptCbc(ctx->roundKeys, input, output, blocks, chain);
    } else {
        lockwren::TableDecryptCbc(ctx->roundKeys, input, output, blocks, chain);
    }
    return static_cast<int32_t>(128 * blocks);
}
