// AES-NI decryption. CBC decryption of a block needs only ciphertext, so eight
// blocks go through the rounds together.
#include "aes_blocks.h"
#include "secure_wipe.h"

#include "aes_ni.h"

namespace lockwren {

namespace {

LOCKWREN_AESNI inline __m128i DecryptOne(const __m128i k[15], __m128i x) {
    x = _mm_xor_si128(x, k[14]);
    for (int r = 13; r > 0; --r) x = _mm_aesdec_si128(x, k[r]);
    return _mm_aesdeclast_si128(x, k[0]);
}

}  // namespace

LOCKWREN_AESNI void NiDecryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                                 size_t blocks, uint8_t chain[16]) {
    __m128i k[15];
    LoadSchedule(roundKeys, k);
    __m128i prev = LoadBlock(chain);
    size_t b = 0;
    for (; blocks - b >= 8; b += 8) {
        __m128i c[8], x[8];
        for (int j = 0; j < 8; ++j) {
            c[j] = LoadBlock(in + 16 * (b + j));
            x[j] = _mm_xor_si128(c[j], k[14]);
        }
        for (int r = 13; r > 0; --r) {
            for (int j = 0; j < 8; ++j) x[j] = _mm_aesdec_si128(x[j], k[r]);
        }
        // All eight inputs are loaded already, so writing over them is safe.
        for (int j = 0; j < 8; ++j) {
            x[j] = _mm_aesdeclast_si128(x[j], k[0]);
            StoreBlock(out + 16 * (b + j), _mm_xor_si128(x[j], j == 0 ? prev : c[j - 1]));
        }
        prev = c[7];
    }
    for (; b < blocks; ++b) {
        const __m128i c = LoadBlock(in + 16 * b);
        StoreBlock(out + 16 * b, _mm_xor_si128(DecryptOne(k, c), prev));
        prev = c;
    }
    StoreBlock(chain, prev);
    SecureWipe(k, sizeof k);
}

}  // namespace lockwren
