// Where the lockwren tool gets its passphrase: the first line of a file, or the
// LOCKWREN_PASSPHRASE environment variable. Never the command line, never echoed.
#pragma once

#include <cstddef>

class Passphrase {
public:
    static const size_t kMaxLength = 4095;

    Passphrase();
    ~Passphrase();
    Passphrase(const Passphrase&) = delete;
    Passphrase& operator=(const Passphrase&) = delete;

    // From the first line of path (trailing CR/LF dropped) when path is given, else from
    // the environment. On failure, error names the reason.
    bool Load(const char* path, const char** error);
    const char* text() const { return m_text; }

private:
    char m_text[kMaxLength + 1];
};
