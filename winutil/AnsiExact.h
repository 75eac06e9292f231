// A UTF-16 to ANSI conversion that refuses to lose characters. Header only, with no
// allocation, so that the file crypto library can share it without linking winutil.
#pragma once

#include <windows.h>

// Converts text (zero-terminated) in the active ANSI code page into out, like
// WideCharToMultiByte with a length of -1: with size 0 it only measures. Returns the
// bytes written (or needed) including the terminator, and 0 when the conversion fails
// or when a character has no exact form in the code page: a best-fit stand-in ("â" as
// "a") or the default character would name another file than the one meant.
inline int WideToAnsiExact(const wchar_t* text, char* out, int size) {
    const UINT codePage = GetACP();
    if (codePage == CP_UTF8) {
        // Every character has a form; only unpaired surrogates do not. (UTF-8 as the
        // ANSI code page exists on later systems only, which know this flag.)
        const DWORD kInvalidCharsFail = 0x80;  // WC_ERR_INVALID_CHARS
        return WideCharToMultiByte(codePage, kInvalidCharsFail, text, -1, out, size, nullptr, nullptr);
    }
    BOOL usedDefault = FALSE;
    const int length =
        WideCharToMultiByte(codePage, WC_NO_BEST_FIT_CHARS, text, -1, out, size, nullptr, &usedDefault);
    return usedDefault ? 0 : length;
}
