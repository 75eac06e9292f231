/*
 * Computes MD5 digests incrementally. Update collects bytes in m_buffer and passes each full
 * 64-byte block to Transform, which mixes it into the four state words, while m_nCount keeps the
 * message length in bits. Final adds the padding and the length, writes the state out
 * little-endian and then calls Reset, so the object can take the next message. HexDigest runs
 * Update and Final in turn and writes the digest as upper-case hex. Buffers that held message or
 * digest bytes are wiped after use and again in the destructor.
 */
#include "my_md5.h"

#include <cstring>

#include "byte_order.h"
#include "secure_wipe.h"

using lockwren::Load32Le;
using lockwren::Rotl32;
using lockwren::Store32Le;

namespace {

// Per step: sine-derived constant, message word index and shift amount.
const uint32_t kSine[64] = {
    0xd76aa478, 0xe8c7b756, 0x242070db, 0xc1bdceee, 0xf57c0faf, 0x4787c62a, 0xa8304613, 0xfd469501,
    0x698098d8, 0x8b44f7af, 0xffff5bb1, 0x895cd7be, 0x6b901122, 0xfd987193, 0xa679438e, 0x49b40821,
    0xf61e2562, 0xc040b340, 0x265e5a51, 0xe9b6c7aa, 0xd62f105d, 0x02441453, 0xd8a1e681, 0xe7d3fbc8,
    0x21e1cde6, 0xc33707d6, 0xf4d50d87, 0x455a14ed, 0xa9e3e905, 0xfcefa3f8, 0x676f02d9, 0x8d2a4c8a,
    0xfffa3942, 0x8771f681, 0x6d9d6122, 0xfde5380c, 0xa4beea44, 0x4bdecfa9, 0xf6bb4b60, 0xbebfbc70,
    0x289b7ec6, 0xeaa127fa, 0xd4ef3085, 0x04881d05, 0xd9d4d039, 0xe6db99e5, 0x1fa27cf8, 0xc4ac5665,
    0xf4292244, 0x432aff97, 0xab9423a7, 0xfc93a039, 0x655b59c3, 0x8f0ccc92, 0xffeff47d, 0x85845dd1,
    0x6fa87e4f, 0xfe2ce6e0, 0xa3014314, 0x4e0811a1, 0xf7537e82, 0xbd3af235, 0x2ad7d2bb, 0xeb86d391};
const unsigned kShift[4][4] = {{7, 12, 17, 22}, {5, 9, 14, 20}, {4, 11, 16, 23}, {6, 10, 15, 21}};

}  // namespace

MyMd5::MyMd5() { Reset(); }

MyMd5::~MyMd5() {
    // The buffer may still hold passphrase bytes.
    lockwren::SecureWipe(m_nState, sizeof m_nState);
    lockwren::SecureWipe(m_buffer, sizeof m_buffer);
}

// Final also calls this, so each new message starts from the initial state with a zero count;
// m_padding is rebuilt as 0x80 followed by zeros.
void MyMd5::Reset() {
    m_nState[0] = 0x67452301;
    m_nState[1] = 0xefcdab89;
    m_nState[2] = 0x98badcfe;
    m_nState[3] = 0x10325476;
    m_nCount[0] = m_nCount[1] = 0;
    lockwren::SecureWipe(m_buffer, sizeof m_buffer);
    std::memset(m_padding, 0, sizeof m_padding);
    m_padding[0] = 0x80;
}

void MyMd5::Transform(const uint8_t block[64]) {
    uint32_t x[16];
    for (int i = 0; i < 16; ++i) x[i] = Load32Le(block + 4 * i);
    uint32_t a = m_nState[0], b = m_nState[1], c = m_nState[2], d = m_nState[3];
    for (int i = 0; i < 64; ++i) {
        const int round = i / 16;
        uint32_t f;
        int k;
        switch (round) {
        case 0: f = (b & c) | (~b & d); k = i; break;
        // Each group of 16 steps has its own function and word order: in round 1, step 16 reads
        // word (81 % 16) = 1 and step 17 reads word 6.
        case 1: f = (b & d) | (c & ~d); k = (5 * i + 1) % 16; break;
        case 2: f = b ^ c ^ d; k = (3 * i + 5) % 16; break;
        default: f = c ^ (b | ~d); k = (7 * i) % 16; break;
        }
        const uint32_t next = b + Rotl32(a + f + kSine[i] + x[k], kShift[round][i % 4]);
        // The registers rotate each step, with the new value entering at b; after 64 steps they
        // are added back into the state.
        a = d;
        d = c;
        c = b;
        b = next;
    }
    m_nState[0] += a;
    m_nState[1] += b;
    m_nState[2] += c;
    m_nState[3] += d;
    lockwren::SecureWipe(x, sizeof x);
}

void MyMd5::Update(const uint8_t* input, uint32_t length) {
    if (length == 0) return;
    // index is the number of bytes already waiting in m_buffer, taken from the bit count: after 70
    // bytes, (560 >> 3) & 63 gives 6.
    uint32_t index = (m_nCount[0] >> 3) & 63;
    const uint32_t bits = length << 3;
    m_nCount[0] += bits;
    // Carry into the high word when the low word wraps; length >> 29 adds the bits that length <<
    // 3 pushed out.
    if (m_nCount[0] < bits) ++m_nCount[1];
    m_nCount[1] += length >> 29;

    const uint32_t room = 64 - index;
    uint32_t i = 0;
    if (length >= room) {
        std::memcpy(m_buffer + index, input, room);
        Transform(m_buffer);
        // Full blocks are hashed straight from input, and the tail that remains is copied into the
        // buffer below.
        for (i = room; i + 63 < length; i += 64) Transform(input + i);
        index = 0;
    }
    std::memcpy(m_buffer + index, input + i, length - i);
}

void MyMd5::Final(uint8_t digest[16]) {
    uint8_t bits[8];
    // The length is captured before padding, because the Update calls below change m_nCount.
    Store32Le(bits, m_nCount[0]);
    Store32Le(bits + 4, m_nCount[1]);
    const uint32_t index = (m_nCount[0] >> 3) & 63;
    // Pads to 56 mod 64 so the 8 length bytes finish a block: at index 60 this adds 60 bytes, so
    // the data ends at 120, which is 56 + 64.
    Update(m_padding, index < 56 ? 56 - index : 120 - index);
    Update(bits, 8);
    for (int i = 0; i < 4; ++i) Store32Le(digest + 4 * i, m_nState[i]);
    Reset();
}

void MyMd5::HexDigest(const uint8_t* input, uint32_t length, char text[33]) {
    uint8_t digest[16];
    Update(input, length);
    Final(digest);
    // By hand rather than with snprintf, whose Windows runtime brings a whole formatter.
    static const char kHex[] = "0123456789ABCDEF";
    for (int i = 0; i < 16; ++i) {
        text[2 * i] = kHex[digest[i] >> 4];
        text[2 * i + 1] = kHex[digest[i] & 15];
    }
    text[32] = '\0';
    lockwren::SecureWipe(digest, sizeof digest);
}
