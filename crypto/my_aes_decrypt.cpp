// Decryption side of MyAES. Everything it needs from the encryption side lives in
// other files, so a decrypt-only program links none of the encryption code.
#include <cstdlib>
#include <cstring>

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

const long kHeaderSize = 25;

// How the stored body is read back.
struct BodyPlan {
    uint64_t chunks;   // stored chunks, the last one possibly short
    size_t lastRead;   // stored bytes of the last chunk
    size_t lastWrite;  // plaintext bytes the last chunk gives
    int pad;           // padding bytes (each of this value) ending the last chunk; 0: none
};

// Pad count from header bytes 19-20 against the body length.
// A last chunk whose remainder is 133104-133119 bytes is stored with its padding as one
// whole chunk, so the body alone looks like whole chunks. The pad count tells them apart:
// a plaintext of whole chunks always has p = 16, a padded remainder of 133105-133119 has
// p = 1-15, and for 133104 (p = 16 as well) the writer stores the mark 0,0 instead; both
// padded cases have their padding checked and dropped. An empty body goes only with
// p = 16. Other shapes are damaged.
bool PlanBody(int tens, int units, uint64_t body, uint64_t chunk, BodyPlan* plan) {
    const uint64_t rest = body % chunk;
    plan->chunks = body / chunk + (rest != 0 ? 1 : 0);
    plan->lastRead = static_cast<size_t>(rest != 0 ? rest : chunk);
    plan->pad = 0;
    if (tens == 0 && units == 0) {
        if (body == 0 || rest != 0) return false;
        plan->pad = 16;
    } else {
        const int pad = 10 * tens + units;
        if (tens < 0 || tens > 1 || units < 0 || units > 9 || pad < 1 || pad > 16) return false;
        // An empty plaintext is always written with p = 16.
        if (body == 0 && pad != 16) return false;
        if (rest != 0 && (rest % 16 != 0 || rest < 16)) return false;
        if (body != 0 && (rest != 0 || pad != 16)) plan->pad = pad;
    }
    plan->lastWrite = plan->lastRead - static_cast<size_t>(plan->pad);
    return true;
}

bool PaddingMatches(const uint8_t* end, int pad) {
    for (int i = 1; i <= pad; ++i) {
        if (end[-i] != pad) return false;
    }
    return true;
}

// Decrypts only the final block of the body (chained to the block before it, when the
// last chunk has one) and checks its padding.
bool FinalPaddingIntact(FILE* in, const CipherContext* ctx, uint64_t body, const BodyPlan& plan,
                        uint8_t* scratch, uint8_t* plain) {
    if (plan.pad == 0) return true;
    const long span = plan.lastRead >= 32 ? 32 : 16;
    if (std::fseek(in, kHeaderSize + static_cast<long>(body) - span, SEEK_SET) != 0) return false;
    if (std::fread(scratch, 1, static_cast<size_t>(span), in) != static_cast<size_t>(span)) return false;
    if (DecryptBlocks(ctx, scratch, static_cast<int32_t>(8 * span), plain) != 8 * span) return false;
    return PaddingMatches(plain + span, plan.pad);
}

}  // namespace

void PlainText::Release() {
    SecureWipe(m_data, m_capacity);
    std::free(m_data);
    m_data = nullptr;
    m_size = 0;
    m_capacity = 0;
}

int32_t MyAES::DecryptFile(const char* source, const char* destination, const char* passphrase) {
    if (passphrase == nullptr) return kLockwrenNullArgument;
    const int32_t code = CheckCall(source, destination);
    if (code != kLockwrenOk) return code;
    return Decrypt(source, destination, nullptr, passphrase);
}

int32_t MyAES::DecryptToMemory(const char* source, const char* passphrase, PlainText* plain) {
    if (plain == nullptr) return kLockwrenNullArgument;
    plain->Release();
    if (source == nullptr || passphrase == nullptr) return kLockwrenNullArgument;
    const int32_t code = CheckSource(source);
    if (code != kLockwrenOk) return code;
    return Decrypt(source, nullptr, plain, passphrase);
}

int32_t MyAES::Decrypt(const char* source, const char* destination, PlainText* plain, const char* passphrase) {
    int32_t code = CheckHeader(passphrase, source);
    if (code != kLockwrenOk) return code;

    uint64_t length = 0;
    if (!lockwren::FileLength(source, &length)) return kLockwrenFileError;
    if (length < static_cast<uint64_t>(kHeaderSize)) return kLockwrenDamaged;
    const uint64_t body = length - kHeaderSize;

    StdFile in;
    if (!in.Open(source, "rb", true)) return kLockwrenFileError;

    KeyedContext ctx;
    MakeKeyText(passphrase);
    const int32_t keyed = SetCipherKey(ctx.get(), 1, reinterpret_cast<const uint8_t*>(m_strKey));
    SecureWipe(m_strKey, sizeof m_strKey);
    if (keyed != kCipherOk) return kLockwrenCipherRefused;

    const size_t chunk = static_cast<size_t>(m_nChunkSize);
    Buffer input(chunk), output(chunk + 16);
    if (input.get() == nullptr || output.get() == nullptr) return kLockwrenNoBuffers;

    BodyPlan plan;
    if (!PlanBody(m_nHeader[19], m_nHeader[20], body, chunk, &plan) ||
        !FinalPaddingIntact(in.get(), ctx.get(), body, plan, input.get(), output.get())) {
        return kLockwrenDamaged;
    }
    if (std::fseek(in.get(), kHeaderSize, SEEK_SET) != 0) return kLockwrenFileError;

    StdFile out;
    if (plain) {
        // The whole plaintext fits in the body's length: it is never moved (and so never
        // left behind in freed memory).
        plain->m_capacity = static_cast<size_t>(body) + 1;
        plain->m_data = static_cast<uint8_t*>(std::malloc(plain->m_capacity));
        if (plain->m_data == nullptr) {
            plain->m_capacity = 0;
            return kLockwrenNoBuffers;
        }
    } else if (!out.Open(destination, "wb", true)) {
        return kLockwrenFileError;
    }
    for (uint64_t i = 0; i < plan.chunks; ++i) {
        const bool last = i + 1 == plan.chunks;
        const size_t readLength = last ? plan.lastRead : chunk;
        const size_t writeLength = last ? plan.lastWrite : chunk;
        // A short read or changed padding means the source changed under us.
        code = kLockwrenDamaged;
        if (std::fread(input.get(), 1, readLength, in.get()) != readLength) break;
        const int32_t bits =
            DecryptBlocks(ctx.get(), input.get(), static_cast<int32_t>(8 * readLength), output.get());
        if (bits < 0) {
            code = kLockwrenCipherRefused;
            break;
        }
        if (last && !PaddingMatches(output.get() + readLength, plan.pad)) break;
        code = kLockwrenOk;
        if (plain) {
            std::memcpy(plain->m_data + plain->m_size, output.get(), writeLength);
            plain->m_size += writeLength;
        } else if (std::fwrite(output.get(), 1, writeLength, out.get()) != writeLength) {
            code = kLockwrenFileError;
            break;
        }
    }
    SecureWipe(output.get(), chunk + 16);
    if (plain) {
        if (code != kLockwrenOk) plain->Release();
        return code;
    }
    if (!out.Close() && code == kLockwrenOk) code = kLockwrenFileError;
    if (code != kLockwrenOk) lockwren::RemoveFile(destination);
    return code;
}
