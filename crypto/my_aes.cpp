// The parts of MyAES that both directions use: the passphrase-derived texts, the
// header check and the checks made before any file is touched.
#include "my_aes.h"

#include <cstring>

#include <kestrane_settings.h>

#include "file_system.h"
#include "my_md5.h"
#include "secure_wipe.h"

using lockwren::SecureWipe;

namespace {

// CheckHeader compares these values with header bytes 21 to 24.
const uint8_t kTag[4] = {3, 9, 7, 6};
// 2^31 bytes (2 GiB), the first length that the format's 32-bit lengths cannot hold.
const uint64_t kFormatLimit = uint64_t(1) << 31;

// Checks only ASCII letters, so the result does not depend on the locale.
bool IsLetter(int c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

uint32_t TextLength(const char* text) { return static_cast<uint32_t>(std::strlen(text)); }

}  // namespace

const char* LockwrenCodeText(int32_t code) {
    switch (code) {
    case kLockwrenOk: return "success";
    case kLockwrenNullArgument: return "an argument is missing";
    case kLockwrenFileError:
        return "a file cannot be opened, read or written, the source is encrypted under another "
               "passphrase, or the destination is the source";
    case kLockwrenLowMemory: return "too little free physical memory";
    case kLockwrenNotEncrypted: return "the source is not an encrypted file";
    case kLockwrenCipherRefused: return "the cipher refused a chunk";
    case kLockwrenNoBuffers: return "the chunk buffers could not be allocated";
    case kLockwrenDamaged: return "damaged encrypted file";
    case kLockwrenTooLarge: return "file of 2 GiB or more";
    default: return "unknown result";
    }
}

MyAES::MyAES() : m_nHeader(), m_strKey(), m_nChunkSize(kChunkSize) {}

// Wipes the key text in case an operation left it behind.
MyAES::~MyAES() { SecureWipe(m_strKey, sizeof m_strKey); }

// Uses only the first 19 hex characters: a decimal digit keeps its value, and a through f become
// 0. Values 19 to 24 are left untouched.
void MyAES::MakeVerifier(const char verifierText[33]) {
    for (int i = 0; i < 19; ++i) {
        const char c = verifierText[i];
        m_nHeader[i] = (c >= '0' && c <= '9') ? c - '0' : 0;
    }
}

void MyAES::MakeKeyText(const char* passphrase) {
    MyMd5 md5;
    // m_strKey receives 32 hex characters plus the terminator; Decrypt uses those 32 characters,
    // not the digest bytes, as the AES key.
    md5.HexDigest(reinterpret_cast<const uint8_t*>(passphrase), TextLength(passphrase), m_strKey);
}

int32_t MyAES::CheckHeader(const char* passphrase, const char* path) {
    if (passphrase == nullptr || path == nullptr) return kLockwrenNullArgument;
    {
        // Verifier text: MD5 of the passphrase directly followed by the suffix.
        char verifier[33];
        MyMd5 md5;
        // The digest covers the passphrase followed directly by the suffix, because HexDigest adds
        // the suffix before finishing.
        md5.Update(reinterpret_cast<const uint8_t*>(passphrase), TextLength(passphrase));
        md5.HexDigest(reinterpret_cast<const uint8_t*>(KESTRANE_VERIFIER_SUFFIX),
                      TextLength(KESTRANE_VERIFIER_SUFFIX), verifier);
        MakeVerifier(verifier);
        // The verifier is derived from the passphrase, so it is wiped at once.
        SecureWipe(verifier, sizeof verifier);
    }
    lockwren::StdFile file;
    if (!file.Open(path, "rb", false)) return kLockwrenFileError;
    int bytes[25];
    for (int i = 0; i < 25; ++i) {
        const int c = std::fgetc(file.get());
        // EOF is stored as -1, which cannot equal any tag value, so a file under 25 bytes fails
        // the tag check.
        bytes[i] = c == EOF ? -1 : c;
        // A valid header holds only small byte values, so any ASCII letter marks a plain file,
        // which stops the read early.
        if (IsLetter(c)) return kLockwrenNotEncrypted;
    }
    bool matches = true;
    // The verifier result waits until the tag is checked, so a file in another format gives 6
    // rather than -1.
    for (int i = 0; i < 19; ++i) matches = matches && bytes[i] == m_nHeader[i];
    for (int i = 0; i < 4; ++i) {
        if (bytes[21 + i] != kTag[i]) return kLockwrenNotEncrypted;
    }
    if (!matches) return kLockwrenFileError;
    // The pad digits come from the file only after a full match; Decrypt later hands them to
    // PlanBody.
    m_nHeader[19] = bytes[19];
    m_nHeader[20] = bytes[20];
    return kLockwrenOk;
}

int32_t MyAES::CheckMemory() const {
    // With 133120-byte chunks the threshold is 266256 bytes.
    if (lockwren::AvailablePhysicalMemory() <= 2 * static_cast<uint64_t>(m_nChunkSize) + 16) {
        return kLockwrenLowMemory;
    }
    return kLockwrenOk;
}

int32_t MyAES::CheckCall(const char* source, const char* destination) const {
    if (source == nullptr || destination == nullptr) return kLockwrenNullArgument;
    // Low memory is reported before anything that is wrong with the files.
    const int32_t code = CheckMemory();
    if (code != kLockwrenOk) return code;
    // Writing the destination would destroy the source before it is read.
    if (lockwren::SameFile(source, destination)) return kLockwrenFileError;
    return CheckLength(source);
}

int32_t MyAES::CheckSource(const char* source) const {
    // This check is used when there is no destination to compare, as in DecryptToMemory.
    const int32_t code = CheckMemory();
    return code != kLockwrenOk ? code : CheckLength(source);
}

int32_t MyAES::CheckLength(const char* source) const {
    uint64_t length = 0;
    // A source whose length cannot be read is not refused here; only a readable length of 2 GiB or
    // more is.
    if (lockwren::FileLength(source, &length) && length >= kFormatLimit) return kLockwrenTooLarge;
    return kLockwrenOk;
}
