/*
 * Expands a 32-byte key into the fifteen AES-256 round keys of a CipherContext and resets its IV
 * to zero. For decryption it also runs InvMixColumns over the middle round keys, which gives the
 * layout the equivalent inverse cipher expects.
 */
#include "aes_tables.h"
#include "byte_order.h"
#include "cipher_context.h"
#include "secure_wipe.h"

using namespace lockwren;

namespace {

uint32_t SubWord(uint32_t w) {
    return static_cast<uint32_t>(kSbox.v[w & 255]) |
           static_cast<uint32_t>(kSbox.v[(w >> 8) & 255]) << 8 |
           static_cast<uint32_t>(kSbox.v[(w >> 16) & 255]) << 16 |
           static_cast<uint32_t>(kSbox.v[w >> 24]) << 24;
}

// InvMixColumns of one round key, column by column.
void InvMixColumns(uint8_t key[16]) {
    for (int c = 0; c < 4; ++c) {
        uint8_t* a = key + 4 * c;
        const uint8_t a0 = a[0], a1 = a[1], a2 = a[2], a3 = a[3];
        a[0] = GfMul(a0, 14) ^ GfMul(a1, 11) ^ GfMul(a2, 13) ^ GfMul(a3, 9);
        a[1] = GfMul(a0, 9) ^ GfMul(a1, 14) ^ GfMul(a2, 11) ^ GfMul(a3, 13);
        a[2] = GfMul(a0, 13) ^ GfMul(a1, 9) ^ GfMul(a2, 14) ^ GfMul(a3, 11);
        a[3] = GfMul(a0, 11) ^ GfMul(a1, 13) ^ GfMul(a2, 9) ^ GfMul(a3, 14);
    }
}

}  // namespace

int32_t SetCipherKey(CipherContext* ctx, int32_t direction, const uint8_t key[32]) {
    if (ctx == nullptr) return kCipherBadDirection;
    // The context is marked not ready first, so every early return leaves it unusable; only a full
    // expansion clears the flag.
    ctx->nNotReady = 1;
    ctx->nMode = 1;
    if (direction != 0 && direction != 1) return kCipherBadDirection;
    ctx->nDirection = direction;
    for (uint8_t& b : ctx->iv) b = 0;
    ctx->nRounds = 14;
    if (key == nullptr) return kCipherNoKey;

    // FIPS-197 key expansion for Nk = 8, on little-endian words.
    uint32_t w[60];
    for (int i = 0; i < 8; ++i) w[i] = Load32Le(key + 4 * i);
    uint8_t rcon = 1;
    for (int i = 8; i < 60; ++i) {
        uint32_t t = w[i - 1];
        if (i % 8 == 0) {
            // On little-endian words, rotating left by 24 is RotWord. rcon goes into the low byte
            // and doubles through 1, 2, 4 … 64 over the seven uses at i = 8, 16, … 56.
            t = SubWord(Rotl32(t, 24)) ^ rcon;
            rcon = GfMul(rcon, 2);
        } else if (i % 8 == 4) {
            t = SubWord(t);
        }
        w[i] = w[i - 8] ^ t;
    }
    for (int i = 0; i < 60; ++i) Store32Le(ctx->roundKeys[i / 4] + 4 * (i % 4), w[i]);
    SecureWipe(w, sizeof w);

    if (direction == 1) {
        // Only rounds 1 to 13 change; the first and last keys are applied by plain XOR in both
        // directions.
        for (int r = 1; r < 14; ++r) InvMixColumns(ctx->roundKeys[r]);
    }
    ctx->nNotReady = 0;
    return kCipherOk;
}
