// Compile-time construction of the AES S-boxes and 32-bit round tables (FIPS-197).
// Table words are little-endian columns: byte r of the word is row r of the state.
#pragma once

#include <cstdint>

namespace lockwren {

constexpr uint8_t GfMul(uint8_t a, uint8_t b) {
    uint8_t product = 0;
    while (b != 0) {
        if (b & 1) product ^= a;
        a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1b : 0));
        b >>= 1;
    }
    return product;
}

struct ByteTable {
    uint8_t v[256];
};

constexpr uint8_t Rotl8(uint8_t x, unsigned n) {
    return static_cast<uint8_t>((x << n) | (x >> (8 - n)));
}

constexpr ByteTable MakeSbox() {
    // Multiplicative inverses from powers of the generator 3.
    uint8_t power[255] = {};
    uint8_t logarithm[256] = {};
    uint8_t p = 1;
    for (int i = 0; i < 255; ++i) {
        power[i] = p;
        logarithm[p] = static_cast<uint8_t>(i);
        p = GfMul(p, 3);
    }
    ByteTable s{};
    for (int x = 0; x < 256; ++x) {
        const uint8_t inverse = x == 0 ? 0 : power[(255 - logarithm[x]) % 255];
        s.v[x] = static_cast<uint8_t>(inverse ^ Rotl8(inverse, 1) ^ Rotl8(inverse, 2) ^
                                      Rotl8(inverse, 3) ^ Rotl8(inverse, 4) ^ 0x63);
    }
    return s;
}

constexpr ByteTable MakeInverseSbox(const ByteTable& s) {
    ByteTable inv{};
    for (int x = 0; x < 256; ++x) inv.v[s.v[x]] = static_cast<uint8_t>(x);
    return inv;
}

struct WordTable {
    uint32_t v[256];
};

// Column word for one state byte after substitution, multiplied by four coefficients.
constexpr uint32_t Column(uint8_t s, uint8_t c0, uint8_t c1, uint8_t c2, uint8_t c3) {
    return static_cast<uint32_t>(GfMul(s, c0)) | static_cast<uint32_t>(GfMul(s, c1)) << 8 |
           static_cast<uint32_t>(GfMul(s, c2)) << 16 | static_cast<uint32_t>(GfMul(s, c3)) << 24;
}

constexpr WordTable MakeRoundTable(const ByteTable& box, uint8_t c0, uint8_t c1, uint8_t c2,
                                   uint8_t c3) {
    WordTable t{};
    for (int x = 0; x < 256; ++x) t.v[x] = Column(box.v[x], c0, c1, c2, c3);
    return t;
}

// Byte r of a table word (row r of its column), as a table index.
constexpr uint32_t B0(uint32_t w) { return w & 255; }
constexpr uint32_t B1(uint32_t w) { return (w >> 8) & 255; }
constexpr uint32_t B2(uint32_t w) { return (w >> 16) & 255; }
constexpr uint32_t B3(uint32_t w) { return w >> 24; }

// The S-box is shared by key expansion and encryption; defined in aes_sbox.cpp.
extern const ByteTable kSbox;

}  // namespace lockwren
