// An INI text held in memory, read by the same rules as the profile API reads a file
// (GetPrivateProfileStringA/W and GetPrivateProfileIntW): the settings are decrypted into
// memory and never written out for the profile API to read.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

class IniText {
public:
    // bytes: the file's content; UTF-8 or UTF-16 after a byte order mark, otherwise
    // text in the ANSI code page.
    IniText(const char* bytes, size_t size);

    // What GetPrivateProfileStringW gives for a buffer of length characters (length >= 1):
    // the key's value, quotes around it dropped, cut to length - 1 characters, or the
    // default when the section or key is missing or the key has no "=".
    std::wstring GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                           size_t length) const;
    // A text value as the slideshow takes it: what GetPrivateProfileStringA gives for a
    // buffer of bufferBytes bytes (bufferBytes >= 1), the value in the system's ANSI code
    // page cut to whole characters within bufferBytes - 1 bytes, turned into wide text
    // with the calling thread's ANSI code page.
    std::wstring GetText(const wchar_t* section, const wchar_t* key, const char* defaultValue,
                         size_t bufferBytes) const;
    // What GetPrivateProfileIntW gives.
    UINT GetInt(const wchar_t* section, const wchar_t* key, INT defaultValue) const;

private:
    struct Key {
        std::wstring name;
        std::wstring value;
        bool hasValue;
    };
    struct Section {
        std::wstring name;
        std::vector<Key> keys;
    };
    const Key* Find(const wchar_t* section, const wchar_t* key) const;

    std::vector<Section> m_sections;  // the first one holds the keys before any section line
};
