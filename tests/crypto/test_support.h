// Files, folders and reference values shared by the crypto tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace crypto_test {

using Bytes = std::vector<uint8_t>;

// An empty folder for the running test inside the test work folder, as a path this
// program can open (a Z: path under Wine).
std::string FreshFolder();
std::string Join(const std::string& folder, const std::string& name);

Bytes ReadFile(const std::string& path);
void WriteFile(const std::string& path, const Bytes& data);
bool FileExists(const std::string& path);
// A file of the given length whose unwritten part is a hole (no blocks used).
void MakeSparseFile(const std::string& path, const Bytes& head, uint64_t length);

// Deterministic bytes that differ per seed.
Bytes Pattern(size_t length, uint32_t seed);
Bytes FromHex(const char* hex);
std::string ToHex(const Bytes& data);

// The 32-character key text and verifier digits derived from a passphrase (through the
// library's MD5), and the 19 digits a hex verifier text gives: a digit its value, a letter 0.
std::string KeyText(const std::string& passphrase);
Bytes VerifierDigits(const std::string& passphrase);
Bytes DigitsOfVerifierText(const std::string& text);

// The body a plain chunk-at-a-time writer stores for this plaintext: every chunk
// through EncryptPadded from the zero vector, padding kept only on a short last chunk.
Bytes ReferenceBody(const Bytes& plain, const std::string& passphrase);

}  // namespace crypto_test
