#include "engine/CommandLine.h"

#include <windows.h>
#include <shellapi.h>

#include <cwchar>
#include <memory>

namespace {

struct LocalFreer {
    void operator()(wchar_t** block) const { LocalFree(block); }
};

// The switch is ASCII: fold only ASCII letters, whatever the user's locale says about
// other characters (a Turkish locale would not fold "I" to "i").
bool EqualsIgnoringAsciiCase(const wchar_t* token, const wchar_t* lowerWord) {
    for (; *token && *lowerWord; ++token, ++lowerWord) {
        wchar_t c = *token;
        if (c >= L'A' && c <= L'Z') c = static_cast<wchar_t>(c - L'A' + L'a');
        if (c != *lowerWord) return false;
    }
    return *token == *lowerWord;
}

}  // namespace

bool HasSilentSwitch(const wchar_t* commandLine) {
    // CommandLineToArgvW answers an empty line with the program's own path.
    if (!commandLine || !*commandLine) return false;
    int count = 0;
    std::unique_ptr<wchar_t*, LocalFreer> tokens(CommandLineToArgvW(commandLine, &count));
    if (!tokens) return false;
    for (int i = 0; i < count; ++i)
        if (EqualsIgnoringAsciiCase(tokens.get()[i], L"-silent")) return true;
    return false;
}
