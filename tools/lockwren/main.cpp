// lockwren encrypt|decrypt SOURCE DESTINATION [--passphrase-file FILE]
// Encrypts or decrypts one file in the kit's encrypted-file format. The passphrase comes
// from FILE's first line or from LOCKWREN_PASSPHRASE. Exit status 0 on success, 1 when the
// library refuses (its code and meaning on stderr), 2 for a wrong command line.
#include <cstdio>
#include <cstring>

#include "my_aes.h"
#include "passphrase.h"

namespace {

int Usage(const char* problem) {
    std::fprintf(stderr,
                 "lockwren: %s\n"
                 "usage: lockwren encrypt|decrypt SOURCE DESTINATION [--passphrase-file FILE]\n"
                 "       (or the passphrase in the environment variable LOCKWREN_PASSPHRASE)\n",
                 problem);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    const char* positional[3] = {nullptr, nullptr, nullptr};
    int count = 0;
    const char* passphraseFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--passphrase-file") == 0) {
            if (i + 1 >= argc) return Usage("--passphrase-file needs a file name");
            passphraseFile = argv[++i];
        } else if (std::strncmp(argv[i], "--", 2) == 0) {
            return Usage("unknown option (the passphrase is never taken from the command line)");
        } else if (count < 3) {
            positional[count++] = argv[i];
        } else {
            return Usage("too many arguments");
        }
    }
    if (count != 3) return Usage("expected a command, a source and a destination");
    const bool encrypt = std::strcmp(positional[0], "encrypt") == 0;
    if (!encrypt && std::strcmp(positional[0], "decrypt") != 0) {
        return Usage("the command is encrypt or decrypt");
    }

    Passphrase passphrase;
    const char* error = nullptr;
    if (!passphrase.Load(passphraseFile, &error)) {
        std::fprintf(stderr, "lockwren: %s\n", error);
        return 2;
    }
    MyAES aes;
    const int32_t code = encrypt ? aes.EncryptFile(positional[1], positional[2], passphrase.text())
                                 : aes.DecryptFile(positional[1], positional[2], passphrase.text());
    if (code != kLockwrenOk) {
        std::fprintf(stderr, "lockwren: %s failed: code %d: %s\n", positional[0], static_cast<int>(code),
                     LockwrenCodeText(code));
        return 1;
    }
    return 0;
}
