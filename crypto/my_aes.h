// Whole-file encryption and decryption in the kit's encrypted-file format:
//
//   bytes 0-18   verifier digits (0-9) of the passphrase
//   bytes 19-20  pad count p as tens and units digits (1-16; 0,0 marks the layout below)
//   bytes 21-24  kind tag 3, 9, 7, 6
//   bytes 25-    AES-256-CBC of the plaintext in chunks of 133120 bytes, each chunk its
//                own chain from the zero vector; only the last chunk keeps its padding,
//                and only when the plaintext length is not a multiple of the chunk size.
#pragma once

#ifdef _WIN32
// winbase.h maps EncryptFile/DecryptFile to its own functions; take it in first so
// the names below stay ours in every file that includes this one.
#include <windows.h>
#undef EncryptFile
#undef DecryptFile
#endif

#include <cstddef>
#include <cstdint>

// Results of the file operations and of the Lockwren exports.
enum LockwrenCode : int32_t {
    kLockwrenOk = 0,
    kLockwrenNullArgument = -2,  // an argument is null; nothing touched
    // A file cannot be opened, read or written; the source is encrypted under another
    // passphrase; or the destination is the source file itself (nothing touched).
    kLockwrenFileError = -1,
    kLockwrenLowMemory = 3,       // available physical memory <= 2 * chunk size + 16
    kLockwrenNotEncrypted = 6,    // (decrypt) the source is not an encrypted file
    kLockwrenCipherRefused = 7,   // the cipher refused a chunk
    kLockwrenNoBuffers = 8,       // the chunk buffers could not be allocated
    // (decrypt) Damaged encrypted file: a pad count outside 1-16 (or the 0,0 mark on a body
    // that is not whole chunks), a last chunk that is not whole blocks or shorter than one
    // block, padding that does not decrypt to p bytes of value p, or a body that ends early
    // (checked before the destination is created; a partial destination is deleted).
    kLockwrenDamaged = 9,
    // The source, or the encrypted file it would give, is 2 GiB or more: outside the
    // format's 32-bit lengths. Refused before any file is written.
    kLockwrenTooLarge = 10,
};

// English meaning of a code, for tools and diagnostics.
const char* LockwrenCodeText(int32_t code);

// Decrypted bytes held in memory only (never in a file); wiped when released.
class PlainText {
public:
    PlainText() = default;
    ~PlainText() { Release(); }
    PlainText(const PlainText&) = delete;
    PlainText& operator=(const PlainText&) = delete;
    const char* data() const { return reinterpret_cast<const char*>(m_data); }
    size_t size() const { return m_size; }
    void Release();

private:
    friend class MyAES;
    uint8_t* m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
};

class MyAES {
public:
    static const int32_t kChunkSize = 133120;

    MyAES();
    virtual ~MyAES();
    MyAES(const MyAES&) = delete;
    MyAES& operator=(const MyAES&) = delete;

    // Header values 0-18 from the verifier text (32 hex characters).
    void MakeVerifier(const char verifierText[33]);
    // 0: encrypted under passphrase (header values 19-20 taken from the file);
    // 6: not an encrypted file; -1: cannot be opened, or another passphrase.
    int32_t CheckHeader(const char* passphrase, const char* path);
    // Creates or truncates path and writes the 25 header values; 0 or -1.
    int32_t WriteHeader(const char* path);
    int32_t EncryptFile(const char* source, const char* destination, const char* passphrase);
    int32_t DecryptFile(const char* source, const char* destination, const char* passphrase);
    // As DecryptFile, into memory: on success plain holds the plaintext, otherwise it is
    // empty. The result codes are DecryptFile's.
    int32_t DecryptToMemory(const char* source, const char* passphrase, PlainText* plain);
    // 3 when the available physical memory is at most 2 * chunk size + 16 bytes, else 0.
    // The first check of every call, after its arguments are known not to be null.
    int32_t CheckMemory() const;

private:
    // Memory, the destination not being the source, the source's length.
    int32_t CheckCall(const char* source, const char* destination) const;
    // Memory and the source's length.
    int32_t CheckSource(const char* source) const;
    // 10 for a source of 2 GiB or more, else 0.
    int32_t CheckLength(const char* source) const;
    // The decryption behind DecryptFile (destination set) and DecryptToMemory (plain set).
    int32_t Decrypt(const char* source, const char* destination, PlainText* plain, const char* passphrase);
    void MakeKeyText(const char* passphrase);
    int32_t CopyFile(const char* source, const char* destination) const;
    // Appends the encrypted body to a destination that holds the header; the caller
    // removes the destination when this fails.
    int32_t EncryptBody(const char* source, const char* destination, const char* passphrase,
                        uint64_t length);

    int32_t m_nHeader[25];
    char m_strKey[33];
    int32_t m_nChunkSize;
};
