// AES-256 in CBC mode with an all-zero initialisation vector, as the encrypted-file
// format uses it: every EncryptPadded / DecryptBlocks call starts a new chain.
#pragma once

#include <cstdint>

struct CipherContext {
    int32_t nNotReady;       // 1 while being keyed; the data operations need 0
    int32_t nMode;           // always 1: cipher-block chaining
    int32_t nDirection;      // 0 keyed for encryption, 1 for decryption
    uint8_t iv[16];          // all zero
    int32_t nRounds;         // 14
    uint8_t roundKeys[15][16];  // direction 1: equivalent inverse cipher schedule
};

// Result codes of the three operations (negative: refused).
enum CipherResult : int32_t {
    kCipherOk = 0,
    kCipherBadDirection = -2,
    kCipherNoKey = -4,
    kCipherNotReady = -5,        // not keyed, or EncryptPadded on a decryption record
    kCipherWrongDirection = -6,  // DecryptBlocks on an encryption record
};

// Keys the record; key is the 32-byte AES-256 key. 0, -2 or -4.
int32_t SetCipherKey(CipherContext* ctx, int32_t direction, const uint8_t key[32]);

// Encrypts length BYTES with PKCS#7-style padding (1-16 bytes of value p) and
// returns the output size 16 * (length / 16) + 16; 0 for no input or length <= 0;
// -5 when the record is not ready or keyed for decryption. output may equal input.
int32_t EncryptPadded(const CipherContext* ctx, const uint8_t* input, int32_t length,
                      uint8_t* output);

// Decrypts the whole blocks of length BITS and returns the bits processed,
// 128 * (bits / 128); a trailing partial block is neither read nor written, padding
// is left in place. 0 for no input or bits <= 0; -5 not ready; -6 keyed for
// encryption. output may equal input.
int32_t DecryptBlocks(const CipherContext* ctx, const uint8_t* input, int32_t bits,
                      uint8_t* output);
