// Explicit little-endian loads and stores: the digest and the cipher read their
// input as little-endian words whatever the host does.
#pragma once

#include <cstdint>

namespace lockwren {

inline uint32_t Load32Le(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

inline void Store32Le(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}

inline uint32_t Rotl32(uint32_t v, unsigned n) { return (v << n) | (v >> ((32 - n) & 31)); }

}  // namespace lockwren
