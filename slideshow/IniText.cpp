#include "slideshow/IniText.h"

#include <algorithm>

namespace {

// The C locale's white space, and ^Z (an old end-of-file mark); wider spaces such as
// the ideographic one are text.
bool IsSpace(wchar_t c) { return (c >= 0x09 && c <= 0x0d) || c == 0x20 || c == 0x1a; }

std::wstring ToWide(UINT codePage, const char* bytes, size_t size) {
    if (size == 0) return std::wstring();
    const int length = MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), nullptr, 0);
    if (length <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(length), L'\0');
    MultiByteToWideChar(codePage, 0, bytes, static_cast<int>(size), &text[0], length);
    return text;
}

std::wstring Decode(const char* bytes, size_t size) {
    const unsigned char* b = reinterpret_cast<const unsigned char*>(bytes);
    if (size >= 2 && ((b[0] == 0xFF && b[1] == 0xFE) || (b[0] == 0xFE && b[1] == 0xFF))) {
        const bool big = b[0] == 0xFE;
        std::wstring text;
        text.reserve(size / 2);
        for (size_t i = 2; i + 1 < size; i += 2)
            text.push_back(static_cast<wchar_t>(big ? (b[i] << 8) | b[i + 1] : b[i] | (b[i + 1] << 8)));
        return text;
    }
    // The file is parsed in the system's code page, as the profile API parses it.
    UINT codePage = CP_ACP;
    if (size >= 3 && b[0] == 0xEF && b[1] == 0xBB && b[2] == 0xBF) {
        codePage = CP_UTF8;
        bytes += 3;
        size -= 3;
    }
    return ToWide(codePage, bytes, size);
}

// Names and values end at a NUL character, as the profile API's strings do.
std::wstring Piece(const wchar_t* begin, const wchar_t* end) {
    const wchar_t* p = begin;
    while (p < end && *p) ++p;
    return std::wstring(begin, p);
}

// A name asked for, without the white space around it.
std::wstring Trimmed(const wchar_t* name) {
    const wchar_t* begin = name;
    while (*begin && IsSpace(*begin)) ++begin;
    const wchar_t* end = begin + lstrlenW(begin);
    while (end > begin && IsSpace(end[-1])) --end;
    return std::wstring(begin, end);
}

wchar_t Lower(wchar_t c) {
    CharLowerBuffW(&c, 1);
    return c;
}

bool SameName(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i] != b[i] && Lower(a[i]) != Lower(b[i])) return false;
    return true;
}

std::string ToAnsi(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = static_cast<int>(text.size());
    const int length = WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string bytes(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, &bytes[0], length, nullptr, nullptr);
    return bytes;
}

// The bytes of the whole characters of the ANSI code page text that fit in limit bytes:
// a double-byte character that does not fit whole is left out.
size_t WholeCharacters(const std::string& text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + (IsDBCSLeadByte(static_cast<BYTE>(text[end])) ? 2 : 1);
        if (next > limit) break;
        end = next;
    }
    return std::min(end, text.size());
}

}  // namespace

IniText::IniText(const char* bytes, size_t size) {
    const std::wstring text = Decode(bytes, size);
    m_sections.push_back(Section{std::wstring(), {}});
    const wchar_t* next = text.data();
    const wchar_t* const end = next + text.size();
    while (next < end) {
        const wchar_t* start = next;
        while (next < end && *next != L'\n' && *next != L'\r') ++next;
        const wchar_t* stop = next;
        while (next < end && (*next == L'\n' || *next == L'\r')) ++next;

        while (start < stop && IsSpace(*start)) ++start;
        while (stop > start && IsSpace(stop[-1])) --stop;
        if (start >= stop) continue;

        if (*start == L'[') {
            // The name runs to the last "]" of the line; without one it is a key line.
            const wchar_t* close = stop - 1;
            while (close > start && *close != L']') --close;
            if (close > start) {
                const wchar_t* name = start + 1;
                const wchar_t* nameEnd = close;
                while (name < nameEnd && IsSpace(*name)) ++name;
                while (nameEnd > name && IsSpace(nameEnd[-1])) --nameEnd;
                m_sections.push_back(Section{Piece(name, nameEnd), {}});
                continue;
            }
        }

        Key key{std::wstring(), std::wstring(), false};
        const wchar_t* nameEnd = stop;
        for (const wchar_t* p = start; p < stop; ++p) {
            if (*p != L'=') continue;
            nameEnd = p;
            const wchar_t* value = p + 1;
            while (nameEnd > start && IsSpace(nameEnd[-1])) --nameEnd;
            while (value < stop && IsSpace(*value)) ++value;
            key.value = Piece(value, stop);
            key.hasValue = true;
            break;
        }
        key.name = Piece(start, nameEnd);
        m_sections.back().keys.push_back(key);
    }
}

const IniText::Key* IniText::Find(const wchar_t* section, const wchar_t* key) const {
    const std::wstring sectionName = Trimmed(section), keyName = Trimmed(key);
    // Only the first section of the name is searched.
    for (const Section& s : m_sections) {
        if (!SameName(s.name, sectionName)) continue;
        for (const Key& k : s.keys)
            if (SameName(k.name, keyName)) return &k;
        return nullptr;
    }
    return nullptr;
}

std::wstring IniText::GetString(const wchar_t* section, const wchar_t* key, const wchar_t* defaultValue,
                                size_t length) const {
    if (length == 0) return std::wstring();
    // Trailing spaces of the default are dropped.
    std::wstring fallback = defaultValue ? defaultValue : L"";
    while (fallback.size() > 1 && fallback.back() == L' ') fallback.pop_back();
    const Key* found = Find(section, key);
    const std::wstring& value = found && found->hasValue ? found->value : fallback;

    // A value in matching quotes loses them, unless it is cut before its closing quote.
    size_t begin = 0, size = value.size();
    const bool quoted = size > 1 && (value[0] == L'"' || value[0] == L'\'') && value[size - 1] == value[0];
    if (quoted) begin = 1;
    std::wstring result = value.substr(begin, std::min(size - begin, length - 1));
    if (quoted && length >= size - begin && !result.empty()) result.pop_back();
    return result;
}

std::wstring IniText::GetText(const wchar_t* section, const wchar_t* key, const char* defaultValue,
                              size_t bufferBytes) const {
    if (bufferBytes == 0) return std::wstring();
    // The narrow API reads the wide value for a buffer of as many characters and hands it
    // on in the system's code page; the caller turns that into wide text with its own.
    const std::string fallback = defaultValue ? defaultValue : "";
    const std::wstring wide = GetString(section, key, ToWide(CP_ACP, fallback.data(), fallback.size()).c_str(),
                                        bufferBytes);
    const std::string narrow = ToAnsi(wide);
    return ToWide(CP_THREAD_ACP, narrow.data(), WholeCharacters(narrow, bufferBytes - 1));
}

UINT IniText::GetInt(const wchar_t* section, const wchar_t* key, INT defaultValue) const {
    const std::wstring text = GetString(section, key, L"", 30);
    if (text.empty()) return static_cast<UINT>(defaultValue);
    // Leading control characters and spaces, a sign, then digits in base 10, or after
    // "0x", "0o" or "0b" in base 16, 8 or 2; anything else ends the number.
    size_t i = 0;
    while (i < text.size() && text[i] <= L' ') ++i;
    bool minus = false;
    if (i < text.size() && (text[i] == L'+' || text[i] == L'-')) minus = text[i++] == L'-';
    unsigned base = 10;
    if (i + 1 < text.size() && text[i] == L'0') {
        if (text[i + 1] == L'x') base = 16;
        if (text[i + 1] == L'o') base = 8;
        if (text[i + 1] == L'b') base = 2;
        if (base != 10) i += 2;
    }
    UINT total = 0;
    for (; i < text.size(); ++i) {
        const wchar_t c = text[i];
        unsigned digit = 99;
        if (c >= L'0' && c <= L'9') digit = c - L'0';
        if (c >= L'A' && c <= L'Z') digit = c - L'A' + 10;
        if (c >= L'a' && c <= L'z') digit = c - L'a' + 10;
        if (digit >= base) break;
        total = total * base + digit;
    }
    return minus ? 0u - total : total;
}
