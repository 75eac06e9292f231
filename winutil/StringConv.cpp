/*
 * Converts between UTF-16 and the active ANSI code page, and walks narrow strings one character at
 * a time.
 */
#include "winutil/StringConv.h"

#include <windows.h>

#include "winutil/AnsiExact.h"

std::unique_ptr<wchar_t[]> AnsiToWide(const char* text) {
    if (!text) return nullptr;
    // The code page is read once so that the sizing call and the converting call use the same one.
    const UINT codePage = GetACP();
    const int length = MultiByteToWideChar(codePage, 0, text, -1, nullptr, 0);
    if (length <= 0) return nullptr;
    // With -1 as the length, the first call's count includes the terminator, so the buffer holds
    // the whole string. A count that differs on the second call gives null.
    std::unique_ptr<wchar_t[]> wide(new wchar_t[length]);
    if (MultiByteToWideChar(codePage, 0, text, -1, wide.get(), length) != length) return nullptr;
    return wide;
}

std::unique_ptr<char[]> WideToAnsi(const wchar_t* text) {
    if (!text) return nullptr;
    // Sized by a first call with no buffer and filled by a second, whose count must match.
    const int length = WideToAnsiExact(text, nullptr, 0);
    if (length <= 0) return nullptr;
    std::unique_ptr<char[]> narrow(new char[length]);
    if (WideToAnsiExact(text, narrow.get(), length) != length) return nullptr;
    return narrow;
}

std::string ToAnsi(const std::wstring& text) {
    const std::unique_ptr<char[]> narrow = WideToAnsi(text.c_str());
    return narrow ? std::string(narrow.get()) : std::string();
}

bool ToAnsiPath(const std::wstring& path, std::string& narrow) {
    const std::unique_ptr<char[]> converted = WideToAnsi(path.c_str());
    narrow = converted ? std::string(converted.get()) : std::string();
    return converted != nullptr;
}

std::wstring ToWide(const char* text) {
    const std::unique_ptr<wchar_t[]> wide = AnsiToWide(text);
    return wide ? std::wstring(wide.get()) : std::wstring();
}

const char* NextAnsiChar(const char* text) {
    if (*text == '\0') return text;
    // A lead byte directly before the terminator steps one byte only, so the walk never passes the
    // end of the string.
    if (IsDBCSLeadByte(static_cast<BYTE>(*text)) && text[1] != '\0') return text + 2;
    return text + 1;
}

// In code page 936 a trail byte 0x5C equals "\", but a pointer to it never reaches here at a
// character boundary. A single-byte "\" steps exactly one byte and passes.
bool IsAnsiCharAt(const char* text, char c) { return *text == c && NextAnsiChar(text) == text + 1; }
