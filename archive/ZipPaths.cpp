/*
 * Implements the narrow path helpers: separator normalising, trimming, name and folder lookups, a
 * same-file test, and widening for the wide file functions. Every scan advances with NextAnsiChar,
 * so a double-byte character is stepped over whole and its trail byte is never taken for a
 * separator, dot or colon. SameFile compares IdentityOf results and falls back on FullPathOf.
 */
#include "archive/ZipPaths.h"

#include <cctype>
#include <cstring>

#include "framework/Handles.h"
#include "winutil/FileUtil.h"
#include "winutil/StringConv.h"

namespace {

// A separator or white space, as a character of its own.
bool IsTrimmed(const char* p) {
    // The first test admits only a single-byte character, so a trail byte that equals a space or
    // "\" is never trimmed.
    return NextAnsiChar(p) == p + 1 && (*p == '\\' || strchr(" \t\r\n\v\f", *p));
}

template <size_t N>
bool CopyInto(const std::string& text, char (&buffer)[N]) {
    // The terminator needs a byte of its own: 260 characters fail for a MAX_PATH buffer but fit
    // the MAX_PATH + 1 one.
    if (text.size() >= N) {
        buffer[0] = '\0';
        return false;
    }
    memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

}  // namespace

std::string NormalisePath(const char* path) {
    if (!path) return std::string();
    std::string out(path);
    for (char* p = &out[0]; *p; p = const_cast<char*>(NextAnsiChar(p)))
        if (IsAnsiCharAt(p, '/')) *p = '\\';
    return CollapseSeparators(out, '\\');
}

bool CopyPath(const std::string& text, char (&buffer)[MAX_PATH]) { return CopyInto(text, buffer); }
bool CopyPath(const std::string& text, char (&buffer)[MAX_PATH + 1]) { return CopyInto(text, buffer); }

void TrimTrailing(char* path) {
    // The end of the last character that is kept, found going forwards.
    char* keep = path;
    // Forwards, because stepping backwards cannot tell a trail byte from a lead byte. "dir \"
    // keeps "dir"; a path of only trimmed characters becomes "".
    for (char* p = path; *p; p = const_cast<char*>(NextAnsiChar(p)))
        if (!IsTrimmed(p)) keep = const_cast<char*>(NextAnsiChar(p));
    *keep = '\0';
}

void TrimPath(char* path) {
    TrimTrailing(path);
    const char* start = path;
    while (*start && IsTrimmed(start)) ++start;
    // The ranges overlap, hence memmove.
    memmove(path, start, strlen(start) + 1);
}

bool EndsWithSeparator(const char* path) {
    const char* last = FindLastSeparator(path);
    return last && last[1] == '\0';
}

const char* FileNameOf(const char* path) {
    const char* name = path;
    for (const char* p = path; *p; p = NextAnsiChar(p))
        if (IsAnsiCharAt(p, '\\') || IsAnsiCharAt(p, ':')) name = p + 1;
    return name;
}

bool FullPathOf(const char* path, char (&full)[MAX_PATH]) {
    const DWORD length = GetFullPathNameA(path, MAX_PATH, full, nullptr);
    // When the buffer is too small the call returns the size it needs, so a length of MAX_PATH or
    // more did not fit; 0 is failure.
    return length > 0 && length < MAX_PATH;
}

std::string ArchiveBeside(const char* filePath) {
    const char* name = FileNameOf(filePath);
    if (!*name) return std::string();
    const char* dot = nullptr;
    for (const char* p = name; *p; p = NextAnsiChar(p))
        if (IsAnsiCharAt(p, '.')) dot = p;
    const size_t keep = static_cast<size_t>((dot ? dot : name + strlen(name)) - filePath);
    return std::string(filePath, keep) + ".zip";
}

const char* AfterFolder(const char* path, const char* folder) {
    if (!*folder) return nullptr;
    const char* p = path;
    for (const char* f = folder; *f;) {
        const char* nextF = NextAnsiChar(f);
        const char* nextP = NextAnsiChar(p);
        // Characters of different widths never match; single-byte ones compare ignoring case,
        // double-byte ones byte for byte.
        if (nextF - f != nextP - p) return nullptr;
        if (nextF - f == 1) {
            if (tolower(static_cast<unsigned char>(*f)) != tolower(static_cast<unsigned char>(*p))) return nullptr;
        } else if (memcmp(f, p, 2) != 0) {
            return nullptr;
        }
        f = nextF;
        p = nextP;
    }
    // "C:\data" matches "C:\data\x", giving "\x", but not "C:\database".
    if (*p != '\0' && !IsAnsiCharAt(p, '\\')) return nullptr;
    return p;
}

bool IdentityOf(const char* path, BY_HANDLE_FILE_INFORMATION& identity) {
    // Access 0 asks for no data rights; backup semantics lets a folder be opened too.
    ScopedHandle file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.valid() && GetFileInformationByHandle(file.get(), &identity);
}

bool SameFile(const char* a, const char* b) {
    if (GetFileAttributesA(a) == INVALID_FILE_ATTRIBUTES || GetFileAttributesA(b) == INVALID_FILE_ATTRIBUTES)
        return false;
    BY_HANDLE_FILE_INFORMATION first, second;
    if (!IdentityOf(a, first) || !IdentityOf(b, second)) {
        // One of them is held without sharing: the full paths decide.
        char fullA[MAX_PATH], fullB[MAX_PATH];
        return FullPathOf(a, fullA) && FullPathOf(b, fullB) && lstrcmpiA(fullA, fullB) == 0;
    }
    // Volume and index match however the two paths are spelt, such as a short 8.3 name against the
    // long one.
    return first.dwVolumeSerialNumber == second.dwVolumeSerialNumber &&
           first.nFileIndexHigh == second.nFileIndexHigh && first.nFileIndexLow == second.nFileIndexLow;
}

std::wstring FileApiPath(const std::string& path) {
    const std::wstring wide = ToWide(path.c_str());
    if (wide.size() < MAX_PATH) return wide;
    // The size query counts the terminator; the second call does not, so a result of length or
    // more means the path changed between the calls.
    const DWORD length = GetFullPathNameW(wide.c_str(), 0, nullptr, nullptr);
    if (length == 0) return std::wstring();
    std::wstring full(length, L'\0');
    const DWORD written = GetFullPathNameW(wide.c_str(), length, &full[0], nullptr);
    if (written == 0 || written >= length) return std::wstring();
    full.resize(written);
    if (full.compare(0, 4, L"\\\\?\\") == 0) return full;
    if (full.compare(0, 2, L"\\\\") == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}
