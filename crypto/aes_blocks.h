// Block-level AES-256 CBC used behind CipherContext: a portable table-driven path
// and an AES-NI path picked at run time. Internal to the crypto library and its tests.
#pragma once

#include <cstddef>
#include <cstdint>

struct CipherContext;

namespace lockwren {

// True when the CPU has AES-NI and SSE2 and the table path is not forced.
bool AesNiUsable();
// For tests: run the table path even where the CPU has AES-NI.
void ForceTableAes(bool force);

// CBC over whole 16-byte blocks. chain holds the previous ciphertext block on entry
// and on return; out may equal in.
void TableEncryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                     size_t blocks, uint8_t chain[16]);
void TableDecryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                     size_t blocks, uint8_t chain[16]);
void NiEncryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                  size_t blocks, uint8_t chain[16]);
void NiDecryptCbc(const uint8_t roundKeys[15][16], const uint8_t* in, uint8_t* out,
                  size_t blocks, uint8_t chain[16]);
// Encrypts `chains` independent CBC chains of `blocks` blocks each, stored one after
// another in data, each from the zero vector, in place and interleaved.
void NiEncryptChains(const uint8_t roundKeys[15][16], uint8_t* data, size_t chains,
                     size_t blocks);

// In place: `chains` consecutive chains of chainBytes (a multiple of 16) each, every
// one encrypted from the zero vector without padding. The ciphertext equals the first
// chainBytes of EncryptPadded of each chain. 0, or -5 as EncryptPadded.
int32_t EncryptChains(const CipherContext* ctx, uint8_t* data, int32_t chains,
                      int32_t chainBytes);

}  // namespace lockwren
