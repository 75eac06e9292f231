#include "winutil/FileUtil.h"

#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <memory>
#include <vector>

#include "framework/Handles.h"
#include "winutil/StringConv.h"

namespace {

// The narrow and wide system calls behind one algorithm.
DWORD Attributes(const wchar_t* path) { return GetFileAttributesW(path); }
DWORD Attributes(const char* path) { return GetFileAttributesA(path); }
bool CreateOneFolder(const wchar_t* path) { return CreateDirectoryW(path, nullptr) != 0; }
bool CreateOneFolder(const char* path) { return CreateDirectoryA(path, nullptr) != 0; }
const wchar_t* NextChar(const wchar_t* text) { return *text ? text + 1 : text; }
const char* NextChar(const char* text) { return NextAnsiChar(text); }
bool IsCharAt(const wchar_t* text, wchar_t c) { return *text == c; }
bool IsCharAt(const char* text, char c) { return IsAnsiCharAt(text, c); }

bool Exists(const wchar_t* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }
bool Exists(const char* path) { return Attributes(path) != INVALID_FILE_ATTRIBUTES; }

template <typename Ch>
bool CreatePath(const std::basic_string<Ch>& path) {
    if (Exists(path.c_str())) return true;
    if (path.empty()) return false;
    // One pass by characters: where the path ends without its trailing separators,
    // and where its last separator before that end lies.
    size_t end = 0, lastSeparator = std::basic_string<Ch>::npos, pendingSeparator = 0;
    bool inSeparators = false;
    for (const Ch* p = path.c_str(); *p;) {
        const Ch* next = NextChar(p);
        const size_t at = static_cast<size_t>(p - path.c_str());
        if (IsCharAt(p, Ch('\\'))) {
            if (!inSeparators) pendingSeparator = at;
            inSeparators = true;
        } else {
            if (inSeparators && end > 0) lastSeparator = pendingSeparator;
            inSeparators = false;
            end = static_cast<size_t>(next - path.c_str());
        }
        p = next;
    }
    if (end == 0) return false;
    if (lastSeparator == std::basic_string<Ch>::npos) return false;
    if (!CreatePath(path.substr(0, lastSeparator))) return false;
    return CreateOneFolder(path.substr(0, end).c_str());
}

template <typename Ch>
int MakeFolder(const Ch* path) {
    if (!path) return kFileFailed;
    const size_t length = std::char_traits<Ch>::length(path);
    if (length >= 3 && path[1] != Ch(':')) return kFileFailed;
    return CreatePath(std::basic_string<Ch>(path)) ? kFileOk : kFileFailed;
}

template <typename Ch>
std::basic_string<Ch> Collapse(const std::basic_string<Ch>& path, Ch separator) {
    std::basic_string<Ch> out;
    out.reserve(path.size());
    bool lastWasSeparator = false;
    for (const Ch* p = path.c_str(); *p;) {
        const Ch* next = NextChar(p);
        const bool isSeparator = IsCharAt(p, separator);
        if (!(isSeparator && lastWasSeparator)) out.append(p, next);
        lastWasSeparator = isSeparator;
        p = next;
    }
    return out;
}

// Moves or renames quietly through the shell, errors included, both paths with doubled separators
// collapsed, each in a zeroed buffer that ends with the two terminators of a path
// list. kFileFailed when a path does not fit, otherwise the shell's result.
int QuietShellOperation(UINT function, const std::string& source, const std::string& destination) {
    char from[MAX_PATH + 1] = {};
    char to[MAX_PATH + 1] = {};
    const std::string collapsedFrom = CollapseSeparators(source, '\\');
    const std::string collapsedTo = CollapseSeparators(destination, '\\');
    if (collapsedFrom.size() + 2 > sizeof from || collapsedTo.size() + 2 > sizeof to) return kFileFailed;
    memcpy(from, collapsedFrom.c_str(), collapsedFrom.size());
    memcpy(to, collapsedTo.c_str(), collapsedTo.size());
    SHFILEOPSTRUCTA operation = {};
    operation.wFunc = function;
    operation.pFrom = from;
    operation.pTo = to;
    operation.fFlags = FOF_NOCONFIRMATION | FOF_SILENT | FOF_NOERRORUI;
    return SHFileOperationA(&operation);
}

}  // namespace

bool DeleteFileClearingReadOnly(const wchar_t* path, DWORD attributes) {
    if (DeleteFileW(path)) return true;
    // Only a plain file of the tree itself: a reparse point's flags are the link's,
    // and clearing them could reach whatever it points to.
    if (!(attributes & FILE_ATTRIBUTE_READONLY) ||
        (attributes & (FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DIRECTORY)))
        return false;
    if (!SetFileAttributesW(path, attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    if (DeleteFileW(path)) return true;
    SetFileAttributesW(path, attributes);  // still in use: it stays as it was
    return false;
}

bool DeleteDirectory(const wchar_t* folder, bool removeFolder) {
    // An empty name would list "\*.*": the root of the current drive.
    if (!folder || !*folder) return false;
    const std::wstring base(folder);
    WIN32_FIND_DATAW entry;
    ScopedFind listing(FindFirstFileW((base + L"\\*.*").c_str(), &entry));
    if (!listing.valid()) return false;
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        const std::wstring child = base + L"\\" + entry.cFileName;
        const bool isFolder = (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) {
            // Whatever the link points to lies outside this tree and is left alone.
            // Some file systems only let a folder link go as a file.
            if (!isFolder || !RemoveDirectoryW(child.c_str())) DeleteFileW(child.c_str());
        } else if (isFolder) {
            DeleteDirectory(child.c_str(), true);
        } else {
            DeleteFileClearingReadOnly(child.c_str(), entry.dwFileAttributes);
        }
    } while (FindNextFileW(listing.get(), &entry));
    listing.reset();
    if (removeFolder) RemoveDirectoryW(folder);
    return true;
}

const char* FindLastSeparator(const char* path) {
    const char* last = nullptr;
    for (const char* p = path; *p; p = NextAnsiChar(p))
        if (IsAnsiCharAt(p, '\\')) last = p;
    return last;
}

bool CreateDirectoryPath(const wchar_t* path) { return path && CreatePath(std::wstring(path)); }
bool CreateDirectoryPath(const char* path) { return path && CreatePath(std::string(path)); }

int MakeDirectory(const wchar_t* path) { return MakeFolder(path); }
int MakeDirectory(const char* path) { return MakeFolder(path); }

std::wstring CollapseSeparators(const std::wstring& path, wchar_t separator) {
    return Collapse(path, separator);
}

std::string CollapseSeparators(const std::string& path, char separator) {
    return Collapse(path, separator);
}

void TrimTrailingSeparators(wchar_t* path) {
    if (!path) return;
    for (size_t length = wcslen(path); length > 0; --length) {
        const wchar_t c = path[length - 1];
        if (c != L' ' && c != L'\\' && c != L'/') break;
        path[length - 1] = L'\0';
    }
}

int ShellDelete(const wchar_t* path, bool askConfirmation, bool showProgress) {
    if (!path) return kFileFailed;
    if (!Exists(path)) return 0;
    const std::wstring collapsed = CollapseSeparators(std::wstring(path), L'\\');
    std::vector<wchar_t> from(collapsed.begin(), collapsed.end());
    from.resize(collapsed.size() + 2, L'\0');
    TrimTrailingSeparators(from.data());
    if (from[0] == L'\0') return kFileFailed;  // nothing but separators: never a drive root
    SHFILEOPSTRUCTW operation = {};
    operation.wFunc = FO_DELETE;
    operation.pFrom = from.data();
    // A failure is this call's result: no error box that an unattended install would
    // wait on for ever.
    operation.fFlags = FOF_NOERRORUI;
    if (!askConfirmation) operation.fFlags |= FOF_NOCONFIRMATION;
    if (!showProgress) operation.fFlags |= FOF_SILENT;
    return SHFileOperationW(&operation);
}

int ShellMove(const char* source, const char* destinationFolder) {
    if (!source || !Exists(source) || !destinationFolder) return kFileFailed;
    if (MakeDirectory(destinationFolder) != kFileOk) return kFileNoDestination;
    return QuietShellOperation(FO_MOVE, source, destinationFolder);
}

bool ShellRename(const char* source, const char* newName) {
    if (!source || !newName || !Exists(source)) return false;
    const char* lastSeparator = FindLastSeparator(source);
    if (!lastSeparator || lastSeparator[1] == '\0') return false;
    const std::string folder(source, lastSeparator);
    std::string target(newName);
    if (target.find(folder) == std::string::npos) target = folder + "\\" + target;
    return QuietShellOperation(FO_RENAME, source, target) == 0;
}
