// Encryption side of MyAES: header writing, the byte copy of an already encrypted
// source, and the chunked encryption.
#include <cstdlib>
#include <cstring>

#include "aes_blocks.h"
#include "call_resources.h"
#include "cipher_context.h"
#include "file_system.h"
#include "my_aes.h"
#include "secure_wipe.h"

using lockwren::Buffer;
using lockwren::KeyedContext;
using lockwren::SecureWipe;
using lockwren::StdFile;

namespace {

// Whole chunks encrypted per pass, as interleaved CBC chains. The single buffer is
// this many chunks long whatever the file size.
const int32_t kChunksPerPass = 8;

}  // namespace

int32_t MyAES::WriteHeader(const char* path) {
    if (path == nullptr) return kLockwrenNullArgument;
    uint8_t bytes[25];
    for (int i = 0; i < 25; ++i) bytes[i] = static_cast<uint8_t>(m_nHeader[i]);
    StdFile file;
    if (!file.Open(path, "wb", false)) return kLockwrenFileError;
    const bool written = std::fwrite(bytes, 1, sizeof bytes, file.get()) == sizeof bytes;
    return file.Close() && written ? kLockwrenOk : kLockwrenFileError;
}

int32_t MyAES::CopyFile(const char* source, const char* destination) const {
    Buffer buffer(static_cast<size_t>(m_nChunkSize));
    StdFile in, out;
    if (buffer.get() == nullptr || !in.Open(source, "rb", true)) return kLockwrenFileError;
    if (!out.Open(destination, "wb", true)) return kLockwrenFileError;
    size_t got;
    bool ok = true;
    while (ok && (got = std::fread(buffer.get(), 1, static_cast<size_t>(m_nChunkSize), in.get())) > 0) {
        ok = std::fwrite(buffer.get(), 1, got, out.get()) == got;
    }
    ok = in.Close() && out.Close() && ok;
    if (!ok) {
        lockwren::RemoveFile(destination);
        return kLockwrenFileError;
    }
    return kLockwrenOk;
}

int32_t MyAES::EncryptFile(const char* source, const char* destination, const char* passphrase) {
    if (passphrase == nullptr) return kLockwrenNullArgument;
    int32_t code = CheckCall(source, destination);
    if (code != kLockwrenOk) return code;

    code = CheckHeader(passphrase, source);
    if (code == kLockwrenOk) return CopyFile(source, destination);
    if (code != kLockwrenNotEncrypted) return code;

    uint64_t length = 0;
    if (!lockwren::FileLength(source, &length)) return kLockwrenFileError;
    const uint64_t chunk = static_cast<uint64_t>(m_nChunkSize);
    const uint64_t remainder = length % chunk;
    const int32_t pad = static_cast<int32_t>(16 - length % 16);
    // The encrypted file must itself stay readable as a file under 2 GiB.
    if (25 + length + (remainder != 0 ? pad : 0) >= (uint64_t(1) << 31)) return kLockwrenTooLarge;

    m_nHeader[19] = pad >= 10 ? 1 : 0;
    m_nHeader[20] = pad % 10;
    // A remainder of chunk - 16 bytes gives p = 16 and a last chunk that, with its padding
    // block, is exactly one chunk: the same body and pad count as a plaintext of whole
    // chunks. Only these files carry the pad count 0,0, which no other file has; our reader
    // then drops the padding block, and a reader that ignores the pad count of whole-chunk
    // bodies reads them exactly as before. Every other length keeps the usual header.
    if (remainder == chunk - 16) m_nHeader[19] = m_nHeader[20] = 0;
    m_nHeader[21] = 3;
    m_nHeader[22] = 9;
    m_nHeader[23] = 7;
    m_nHeader[24] = 6;

    if (WriteHeader(destination) != kLockwrenOk) return kLockwrenFileError;
    // The header alone reads back as an empty file, and a partial body as a shorter one:
    // whatever stops the body, no destination stays behind.
    code = EncryptBody(source, destination, passphrase, length);
    if (code != kLockwrenOk) lockwren::RemoveFile(destination);
    return code;
}

int32_t MyAES::EncryptBody(const char* source, const char* destination, const char* passphrase,
                           uint64_t length) {
    StdFile in, out;
    if (!in.Open(source, "rb", true) || !out.Open(destination, "ab", true)) return kLockwrenFileError;

    const size_t chunk = static_cast<size_t>(m_nChunkSize);
    const size_t passBytes = static_cast<size_t>(kChunksPerPass) * chunk;
    Buffer buffer(passBytes);
    if (buffer.get() == nullptr) return kLockwrenNoBuffers;

    KeyedContext ctx;
    MakeKeyText(passphrase);
    const int32_t keyed = SetCipherKey(ctx.get(), 0, reinterpret_cast<const uint8_t*>(m_strKey));
    SecureWipe(m_strKey, sizeof m_strKey);
    if (keyed != kCipherOk) return kLockwrenCipherRefused;

    // Byte for byte what encrypting one chunk at a time gives: whole chunks as separate
    // chains, and the short last chunk through EncryptPadded with its padding kept.
    uint64_t left = length;
    while (left > 0) {
        const size_t take = left < passBytes ? static_cast<size_t>(left) : passBytes;
        // A short read means the source shrank while being read.
        if (std::fread(buffer.get(), 1, take, in.get()) != take) return kLockwrenFileError;
        const int32_t whole = static_cast<int32_t>(take / chunk);
        const int32_t rest = static_cast<int32_t>(take % chunk);
        int32_t result = lockwren::EncryptChains(ctx.get(), buffer.get(), whole, m_nChunkSize);
        size_t produced = static_cast<size_t>(whole) * chunk;
        if (result >= 0 && rest > 0) {
            uint8_t* last = buffer.get() + produced;
            result = EncryptPadded(ctx.get(), last, rest, last);
            produced += static_cast<size_t>(result);
        }
        if (result < 0) return kLockwrenCipherRefused;
        if (std::fwrite(buffer.get(), 1, produced, out.get()) != produced) return kLockwrenFileError;
        left -= take;
    }
    return out.Close() ? kLockwrenOk : kLockwrenFileError;
}
