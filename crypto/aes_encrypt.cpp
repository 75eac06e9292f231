// Encryption side of the cipher: EncryptPadded, the interleaved chains used for
// whole file chunks, and the table-driven encryption block function.
#include <cstring>

#include "aes_blocks.h"
#include "aes_tables.h"
#include "byte_order.h"
#include "cipher_context.h"
#include "secure_wipe.h"

namespace lockwren {

namespace {

// Forward S-box and four encryption tables. Each table folds SubBytes with one rotation of the
// MixColumns coefficients 2, 1, 1, 3.
constexpr ByteTable kBox = MakeSbox();
constexpr WordTable kTe0 = MakeRoundTable(kBox, 2, 1, 1, 3);
constexpr WordTable kTe1 = MakeRoundTable(kBox, 3, 2, 1, 1);
constexpr WordTable kTe2 = MakeRoundTable(kBox, 1, 3, 2, 1);
constexpr WordTable kTe3 = MakeRoundTable(kBox, 1, 1, 3, 2);

// The last round skips MixColumns, so only S-box bytes are taken. Byte i comes from argument i,
// and callers choose those arguments to follow ShiftRows, where row r moves left by r.
inline uint32_t FinalColumn(uint32_t a, uint32_t b, uint32_t c, uint32_t d) {
    return static_cast<uint32_t>(kBox.v[B0(a)]) | static_cast<uint32_t>(kBox.v[B1(b)]) << 8 |
           static_cast<uint32_t>(kBox.v[B2(c)]) << 16 | static_cast<uint32_t>(kBox.v[B3(d)]) << 24;
}

// One block; s holds the plaintext columns XOR the chain value and returns the ciphertext.
inline void EncryptBlock(const uint32_t rk[60], uint32_t s[4]) {
    uint32_t s0 = s[0] ^ rk[0], s1 = s[1] ^ rk[1], s2 = s[2] ^ rk[2], s3 = s[3] ^ rk[3];
    // Rounds 1 to 13 are full rounds. For t0, row 1 comes from s1, row 2 from s2 and row 3 from
    // s3.
    for (int r = 1; r < 14; ++r) {
        const uint32_t* k = rk + 4 * r;
        const uint32_t t0 = kTe0.v[B0(s0)] ^ kTe1.v[B1(s1)] ^ kTe2.v[B2(s2)] ^ kTe3.v[B3(s3)] ^ k[0];
        const uint32_t t1 = kTe0.v[B0(s1)] ^ kTe1.v[B1(s2)] ^ kTe2.v[B2(s3)] ^ kTe3.v[B3(s0)] ^ k[1];
        const uint32_t t2 = kTe0.v[B0(s2)] ^ kTe1.v[B1(s3)] ^ kTe2.v[B2(s0)] ^ kTe3.v[B3(s1)] ^ k[2];
        const uint32_t t3 = kTe0.v[B0(s3)] ^ kTe1.v[B1(s0)] ^ kTe2.v[B2(s1)] ^ kTe3.v[B3(s2)] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    s[0] = FinalColumn(s0, s1, s2, s3) ^ rk[56];
    s[1] = FinalColumn(s1, s2, s3, s0) ^ rk[57];
    s[2] = FinalColumn(s2, s3, s0, s1) ^ rk[58];
    s[3] = FinalColumn(s3, s0, s1, s2) ^ rk[59];
}

void EncryptCbc(const CipherContext* ctx, const uint8_t* in, uint8_t* out, size_t blocks,
                uint8_t chain[16]) {
    // The CPU check runs on every call, so ForceTableAes takes effect from the next encryption on.
    if (AesNiUsable()) {
        NiEncryptCbc(ctx->roundKeys, in, out, blocks, chain);
    } else {
        TableEncryptCbc(ctx->roundKeys, in, out, blocks, chain);
    }
}

}  // namespace

void TableEncryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                     size_t blocks, uint8_t chain[16]) {
    uint32_t rk[60];
    for (int i = 0; i < 60; ++i) rk[i] = Load32Le(roundKeys[i / 4] + 4 * (i % 4));
    uint32_t c[4];
    for (int j = 0; j < 4; ++j) c[j] = Load32Le(chain + 4 * j);
    for (size_t b = 0; b < blocks; ++b, in += 16, out += 16) {
        // CBC: the plaintext block is XORed into the previous ciphertext held in c, which is then
        // encrypted in place. Each input block is read before its output is written, so out may
        // equal in.
        for (int j = 0; j < 4; ++j) c[j] ^= Load32Le(in + 4 * j);
        EncryptBlock(rk, c);
        for (int j = 0; j < 4; ++j) Store32Le(out + 4 * j, c[j]);
    }
    for (int j = 0; j < 4; ++j) Store32Le(chain + 4 * j, c[j]);
    SecureWipe(rk, sizeof rk);
}

int32_t EncryptChains(const CipherContext* ctx, uint8_t* data, int32_t chains, int32_t chainBytes) {
    if (ctx == nullptr || ctx->nNotReady != 0 || ctx->nDirection != 0) return kCipherNotReady;
    if (data == nullptr || chains <= 0 || chainBytes <= 0) return 0;
    // chainBytes rounds down to whole blocks: 40 gives 2 blocks, and the last 8 bytes of that
    // chain stay as they were.
    const size_t blocks = static_cast<size_t>(chainBytes) / 16;
    if (AesNiUsable()) {
        NiEncryptChains(ctx->roundKeys, data, static_cast<size_t>(chains), blocks);
        return 0;
    }
    // In the table fallback, every chain restarts from ctx->iv, which SetCipherKey zeroes, so no
    // chain depends on another.
    for (int32_t i = 0; i < chains; ++i) {
        uint8_t chain[16];
        std::memcpy(chain, ctx->iv, sizeof chain);
        // The offset is computed in size_t, so 40000 chains of 65536 bytes do not overflow int32.
        uint8_t* p = data + static_cast<size_t>(i) * static_cast<size_t>(chainBytes);
        TableEncryptCbc(ctx->roundKeys, p, p, blocks, chain);
    }
    return 0;
}

}  // namespace lockwren

int32_t EncryptPadded(const CipherContext* ctx, const uint8_t* input, int32_t length,
                      uint8_t* output) {
    if (ctx == nullptr || ctx->nNotReady != 0 || ctx->nDirection != 0) return kCipherNotReady;
    if (input == nullptr || output == nullptr || length <= 0) return 0;
    const size_t blocks = static_cast<size_t>(length) / 16;
    const size_t rest = static_cast<size_t>(length) % 16;
    // Padding always adds 1 to 16 bytes, each of value pad. Length 20 gives blocks 1, rest 4, pad
    // 12 and 32 bytes of output. Length 32 gives a whole extra block of sixteen 16s and 48 bytes
    // of output.
    const uint8_t pad = static_cast<uint8_t>(16 - rest);

    // The last block is built before anything is written, so output may equal input.
    uint8_t last[16];
    std::memcpy(last, input + 16 * blocks, rest);
    std::memset(last + rest, pad, pad);
    uint8_t chain[16];
    std::memcpy(chain, ctx->iv, sizeof chain);
    // chain carries over from the full blocks into the padded block, so both calls form one CBC
    // stream starting from ctx->iv.
    lockwren::EncryptCbc(ctx, input, output, blocks, chain);
    lockwren::EncryptCbc(ctx, last, output + 16 * blocks, 1, chain);
    // Returns the bytes written, so output must hold length rounded down to a multiple of 16 plus
    // one more block.
    return static_cast<int32_t>(16 * blocks + 16);
}
