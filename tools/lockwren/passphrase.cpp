/*
 * Fills a fixed buffer with the passphrase, from the first line of a file when a path is given,
 * else from LOCKWREN_PASSPHRASE. Empty, overlong or zero-byte text is refused. The destructor
 * wipes the buffer, so the text does not outlive the object.
 */
#include "passphrase.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "secure_wipe.h"

Passphrase::Passphrase() : m_text() {}

Passphrase::~Passphrase() { lockwren::SecureWipe(m_text, sizeof m_text); }

bool Passphrase::Load(const char* path, const char** error) {
    size_t length = 0;
    if (path != nullptr) {
        FILE* file = std::fopen(path, "rb");
        if (file == nullptr) {
            *error = "cannot open the passphrase file";
            return false;
        }
        int c;
        // The loop stores one byte past kMaxLength. A 4095-byte line passes, while a 4096-byte
        // line leaves length at 4096 and is refused below.
        while ((c = std::fgetc(file)) != EOF && c != '\n' && length <= kMaxLength) {
            m_text[length++] = static_cast<char>(c);
        }
        std::fclose(file);
        if (length > kMaxLength) {
            *error = "the passphrase line is too long";
            return false;
        }
        while (length > 0 && m_text[length - 1] == '\r') --length;
    } else {
        const char* value = std::getenv("LOCKWREN_PASSPHRASE");
        if (value == nullptr) {
            *error = "no passphrase: give --passphrase-file FILE or set LOCKWREN_PASSPHRASE";
            return false;
        }
        length = std::strlen(value);
        if (length > kMaxLength) {
            *error = "the passphrase is too long";
            return false;
        }
        std::memcpy(m_text, value, length);
    }
    m_text[length] = '\0';
    // strlen stops at the first zero byte, so a shorter result means the text held a NUL.
    if (length == 0 || std::strlen(m_text) != length) {
        *error = length == 0 ? "the passphrase is empty" : "the passphrase contains a zero byte";
        return false;
    }
    return true;
}
