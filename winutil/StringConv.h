// Conversions between UTF-16 and the system's active ANSI code page. Every path that
// reaches a narrow file function passes through them.
#pragma once

#include <memory>
#include <string>

// Whole strings, terminator included, in the code page the system reports at the
// moment of the call. A null input gives a null result; the caller owns the buffer.
// WideToAnsi is exact: a text with a character the code page cannot express gives a
// null result rather than a look-alike, which as a path would name another file.
std::unique_ptr<wchar_t[]> AnsiToWide(const char* text);
std::unique_ptr<char[]> WideToAnsi(const wchar_t* text);

// The same for string objects; a text that cannot be converted gives an empty string.
std::string ToAnsi(const std::wstring& text);
std::wstring ToWide(const char* text);

// The narrow form of a path for the narrow file functions. False, with narrow
// emptied, when the path does not survive the conversion unchanged; callers fail
// before touching any file.
bool ToAnsiPath(const std::wstring& path, std::string& narrow);

// Steps over one character of a narrow string in the active code page: two bytes for
// a lead byte of a double-byte character, one otherwise. A trail byte may equal "\"
// (0x5C) in code page 936, so narrow paths are never scanned byte by byte.
const char* NextAnsiChar(const char* text);

// True when text, at a character boundary, holds c as a character of its own and not
// as the trail byte of a double-byte character: the test for a "\" or "." of a path.
bool IsAnsiCharAt(const char* text, char c);
