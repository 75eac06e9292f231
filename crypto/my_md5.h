// MD5 (RFC 1321) over byte strings, plus the upper-case hex rendering that the
// encrypted-file format derives its key and verifier texts from.
#pragma once

#include <cstdint>

class MyMd5 {
public:
    MyMd5();
    virtual ~MyMd5();
    MyMd5(const MyMd5&) = delete;
    MyMd5& operator=(const MyMd5&) = delete;

    void Update(const uint8_t* input, uint32_t length);
    // Writes the digest and re-initialises the object for the next message.
    void Final(uint8_t digest[16]);
    // Update + Final, then the 16 digest bytes as "%02X" into a zero-filled buffer:
    // exactly 32 characters 0-9 A-F and a terminating zero.
    void HexDigest(const uint8_t* input, uint32_t length, char text[33]);

private:
    void Reset();
    void Transform(const uint8_t block[64]);

    uint32_t m_nState[4];
    uint32_t m_nCount[2];  // message length in bits, low word first
    uint8_t m_buffer[64];
    uint8_t m_padding[64];
};
