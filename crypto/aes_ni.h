// Shared pieces of the AES-NI code. Only the functions marked LOCKWREN_AESNI use the
// AES instructions, so the rest of the build stays at the baseline instruction set.
#pragma once

#include <emmintrin.h>
#include <wmmintrin.h>

#include <cstdint>

#if defined(__i386__)
// 32-bit Windows only promises a 4-byte aligned stack; SSE spills need 16.
#define LOCKWREN_AESNI __attribute__((target("aes,sse2"), force_align_arg_pointer))
#else
#define LOCKWREN_AESNI __attribute__((target("aes,sse2")))
#endif

namespace lockwren {

LOCKWREN_AESNI inline __m128i LoadBlock(const uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}

LOCKWREN_AESNI inline void StoreBlock(uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

LOCKWREN_AESNI inline void LoadSchedule(const uint8_t roundKeys[15][16], __m128i k[15]) {
    for (int i = 0; i < 15; ++i) k[i] = LoadBlock(roundKeys[i]);
}

}  // namespace lockwren
