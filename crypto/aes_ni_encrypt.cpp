// AES-NI encryption. CBC encryption is serial within a chain, so whole file chunks
// (each its own chain) are interleaved to keep the AES unit busy.
#include "aes_blocks.h"
#include "secure_wipe.h"

#include "aes_ni.h"

namespace lockwren {

namespace {

// Plain AES-256 on one block: k[0] is XORed in first, then thirteen full rounds use k[1] to k[13],
// and the last round uses k[14] without the column mix.
LOCKWREN_AESNI inline __m128i EncryptOne(const __m128i k[15], __m128i x) {
    x = _mm_xor_si128(x, k[0]);
    for (int r = 1; r < 14; ++r) x = _mm_aesenc_si128(x, k[r]);
    return _mm_aesenclast_si128(x, k[14]);
}

// N chains at a stride of blocks * 16 bytes, advanced one block each per step.
template <int N>
LOCKWREN_AESNI void EncryptGroup(const __m128i k[15], uint8_t* data, size_t blocks) {
    // Chain j starts j * stride bytes past data, so each chain is one contiguous run; blocks =
    // 8320 gives a stride of 133120 bytes, one chunk per chain.
    const size_t stride = blocks * 16;
    __m128i x[N];
    // A zero start makes the first XOR act as the all-zero vector; afterwards x[j] holds chain j's
    // previous ciphertext, which gives CBC chaining.
    for (int j = 0; j < N; ++j) x[j] = _mm_setzero_si128();
    for (size_t b = 0; b < blocks; ++b) {
        uint8_t* p = data + 16 * b;
        for (int j = 0; j < N; ++j) x[j] = _mm_xor_si128(x[j], _mm_xor_si128(LoadBlock(p + j * stride), k[0]));
        // The loops go round by round across all N chains, so the N independent aesenc calls of a
        // round can overlap in the pipeline.
        for (int r = 1; r < 14; ++r) {
            for (int j = 0; j < N; ++j) x[j] = _mm_aesenc_si128(x[j], k[r]);
        }
        for (int j = 0; j < N; ++j) {
            x[j] = _mm_aesenclast_si128(x[j], k[14]);
            // Ciphertext overwrites the plaintext in place.
            StoreBlock(p + j * stride, x[j]);
        }
    }
}

}  // namespace

LOCKWREN_AESNI void NiEncryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                                 size_t blocks, uint8_t chain[16]) {
    __m128i k[15];
    LoadSchedule(roundKeys, k);
    __m128i c = LoadBlock(chain);
    for (size_t b = 0; b < blocks; ++b) {
        // Each block needs the previous ciphertext, so one chain cannot be parallelised; chain
        // carries the last ciphertext in and out, which lets a later call continue the chain.
        c = EncryptOne(k, _mm_xor_si128(c, LoadBlock(in + 16 * b)));
        StoreBlock(out + 16 * b, c);
    }
    StoreBlock(chain, c);
    SecureWipe(k, sizeof k);
}

LOCKWREN_AESNI void NiEncryptChains(const uint8_t roundKeys[15][16], uint8_t* data, size_t chains,
                                    size_t blocks) {
    __m128i k[15];
    LoadSchedule(roundKeys, k);
    const size_t stride = blocks * 16;
    size_t done = 0;
    // N must be a compile-time constant, so full groups of 8 run first and the switch handles the
    // remainder: chains = 19 runs two groups of 8 (done = 16), then case 3; chains = 0 reaches
    // default.
    for (; chains - done >= 8; done += 8) EncryptGroup<8>(k, data + done * stride, blocks);
    switch (chains - done) {
    case 7: EncryptGroup<7>(k, data + done * stride, blocks); break;
    case 6: EncryptGroup<6>(k, data + done * stride, blocks); break;
    case 5: EncryptGroup<5>(k, data + done * stride, blocks); break;
    case 4: EncryptGroup<4>(k, data + done * stride, blocks); break;
    case 3: EncryptGroup<3>(k, data + done * stride, blocks); break;
    case 2: EncryptGroup<2>(k, data + done * stride, blocks); break;
    case 1: EncryptGroup<1>(k, data + done * stride, blocks); break;
    default: break;
    }
    SecureWipe(k, sizeof k);
}

}  // namespace lockwren
