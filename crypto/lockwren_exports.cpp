// The two exports of Lockwren.dll: UTF-16 in, ANSI code page to MyAES, a code out.
#include "lockwren.h"

#include <cstdlib>

#include "my_aes.h"
#include "secure_wipe.h"
#include "winutil/AnsiExact.h"

namespace {

// How a string becomes narrow. A path must name exactly the file meant, so a
// character the code page cannot express fails it. So must a passphrase that a new
// file is encrypted under: its "?" stand-ins would give a key that other texts open.
// Decryption keeps the plain conversion, so files made that way still open.
enum Conversion { kExact, kLossy };

int ToAnsi(Conversion conversion, const wchar_t* text, char* out, int size) {
    return conversion == kExact ? WideToAnsiExact(text, out, size)
                                : WideCharToMultiByte(CP_ACP, 0, text, -1, out, size, nullptr, nullptr);
}

// A narrow copy of a UTF-16 string in the ANSI code page, wiped (it may be the
// passphrase) and freed when it goes out of scope. Null when it cannot be made.
class AnsiText {
public:
    AnsiText(const wchar_t* text, Conversion conversion) : m_text(nullptr), m_nSize(0), m_bLossy(false) {
        const int size = ToAnsi(conversion, text, nullptr, 0);
        if (size <= 0) {
            m_bLossy = true;
            return;
        }
        m_text = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (m_text == nullptr) return;
        m_nSize = static_cast<size_t>(size);
        if (ToAnsi(conversion, text, m_text, size) != size) {
            Release();
            m_bLossy = true;
        }
    }
    ~AnsiText() { Release(); }
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    const char* get() const { return m_text; }
    // The text has no exact narrow form (rather than no memory for it).
    bool lossy() const { return m_bLossy; }

private:
    void Release() {
        lockwren::SecureWipe(m_text, m_nSize);
        std::free(m_text);
        m_text = nullptr;
        m_nSize = 0;
    }

    char* m_text;
    size_t m_nSize;
    bool m_bLossy;
};

enum Direction { kEncrypt, kDecrypt };

int32_t Run(Direction direction, const wchar_t* source, const wchar_t* destination,
            const wchar_t* passphrase) {
    if (source == nullptr || destination == nullptr || passphrase == nullptr) {
        return kLockwrenNullArgument;
    }
    MyAES aes;
    // Low memory comes first, before any refusal of the texts.
    const int32_t memory = aes.CheckMemory();
    if (memory != kLockwrenOk) return memory;
    AnsiText narrowSource(source, kExact), narrowDestination(destination, kExact);
    // A path without an exact narrow form is a file that cannot be opened.
    if (narrowSource.lossy() || narrowDestination.lossy()) return kLockwrenFileError;
    AnsiText narrowPassphrase(passphrase, direction == kEncrypt ? kExact : kLossy);
    // Nothing is written under a key weaker than the passphrase typed.
    if (narrowPassphrase.lossy()) return kLockwrenFileError;
    if (narrowSource.get() == nullptr || narrowDestination.get() == nullptr ||
        narrowPassphrase.get() == nullptr) {
        return kLockwrenNoBuffers;
    }
    return direction == kEncrypt
               ? aes.EncryptFile(narrowSource.get(), narrowDestination.get(), narrowPassphrase.get())
               : aes.DecryptFile(narrowSource.get(), narrowDestination.get(), narrowPassphrase.get());
}

}  // namespace

extern "C" __declspec(dllexport) int32_t __cdecl hwl_encrypt_file(const wchar_t* source,
                                                                   const wchar_t* destination,
                                                                   const wchar_t* passphrase) {
    return Run(kEncrypt, source, destination, passphrase);
}

extern "C" __declspec(dllexport) int32_t __cdecl hwl_decrypt_file(const wchar_t* source,
                                                                   const wchar_t* destination,
                                                                   const wchar_t* passphrase) {
    return Run(kDecrypt, source, destination, passphrase);
}
