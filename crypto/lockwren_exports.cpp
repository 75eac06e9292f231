// The two exports of Lockwren.dll: UTF-16 in, ANSI code page to MyAES, a code out.
#include "lockwren.h"

#include <cstdlib>

#include "my_aes.h"
#include "secure_wipe.h"

namespace {

// A narrow copy of a UTF-16 string in the ANSI code page, wiped (it may be the
// passphrase) and freed when it goes out of scope.
class AnsiText {
public:
    explicit AnsiText(const wchar_t* text) : m_text(nullptr), m_nSize(0) {
        const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
        if (size <= 0) return;
        m_text = static_cast<char*>(std::malloc(static_cast<size_t>(size)));
        if (m_text == nullptr) return;
        m_nSize = static_cast<size_t>(size);
        if (WideCharToMultiByte(CP_ACP, 0, text, -1, m_text, size, nullptr, nullptr) != size) {
            Release();
        }
    }
    ~AnsiText() { Release(); }
    AnsiText(const AnsiText&) = delete;
    AnsiText& operator=(const AnsiText&) = delete;
    const char* get() const { return m_text; }

private:
    void Release() {
        lockwren::SecureWipe(m_text, m_nSize);
        std::free(m_text);
        m_text = nullptr;
        m_nSize = 0;
    }

    char* m_text;
    size_t m_nSize;
};

enum Direction { kEncrypt, kDecrypt };

int32_t Run(Direction direction, const wchar_t* source, const wchar_t* destination,
            const wchar_t* passphrase) {
    if (source == nullptr || destination == nullptr || passphrase == nullptr) {
        return kLockwrenNullArgument;
    }
    AnsiText narrowSource(source), narrowDestination(destination), narrowPassphrase(passphrase);
    if (narrowSource.get() == nullptr || narrowDestination.get() == nullptr ||
        narrowPassphrase.get() == nullptr) {
        return kLockwrenNoBuffers;
    }
    MyAES aes;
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
