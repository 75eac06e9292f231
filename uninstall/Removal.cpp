/*
 * Deletes the product's shortcuts from the shell folders setup uses, and supplies the path checks
 * the uninstaller relies on. Shortcut removal is split so the group holding the uninstall link is
 * found first and emptied last; RemoveProductShortcuts runs both steps back to back.
 * ComparablePath normalises a path through full-path and long-name expansion, separator trimming
 * and upper case. IsSameFolder compares two existing folders by that form. FolderHoldsOnly lists a
 * folder to see whether anything but one named entry is left.
 */
#include "uninstall/Removal.h"

#include <windows.h>
#include <shlobj.h>

#include <memory>
#include <vector>

#include "winutil/ShortcutPaths.h"

namespace {

bool IsFolder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

// A link in a special folder; nothing when the shell does not know the folder, so
// that a name is never built from an empty folder (it would point at the drive root).
void DeleteLinkIn(int csidl, const std::wstring& productName) {
    std::wstring folder;
    if (ReadShellFolder(csidl, folder)) DeleteFileW(LauncherLinkIn(folder, productName).c_str());
}

// A path call that fills a buffer, with a larger buffer when the first is too small.
template <typename Call>
std::wstring CallWithBuffer(Call call, const std::wstring& in) {
    // Tries MAX_PATH first, then a buffer sized to the length the call reported. When the buffer
    // is short, both calls report the size needed including the terminator. A result that is still
    // too large on the second try gives empty.
    std::vector<wchar_t> buffer(MAX_PATH);
    for (int attempt = 0; attempt < 2; ++attempt) {
        const DWORD length = call(in.c_str(), buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::wstring();
        if (length < buffer.size()) return std::wstring(buffer.data(), length);
        buffer.resize(length + 1);
    }
    return std::wstring();
}

DWORD FullPath(const wchar_t* in, wchar_t* out, DWORD size) { return GetFullPathNameW(in, size, out, nullptr); }
DWORD LongPath(const wchar_t* in, wchar_t* out, DWORD size) { return GetLongPathNameW(in, out, size); }

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};

}  // namespace

std::wstring RemoveProductShortcutsButUninstaller(const std::wstring& productName) {
    std::wstring programs, group;
    // The user's group counts only when it exists as a folder. Otherwise the all-users group is
    // used whether or not it exists, and that path is what the caller gets back.
    if (ReadShellFolder(CSIDL_PROGRAMS, programs)) group = ProductGroupIn(programs, productName);
    if (group.empty() || !IsFolder(group)) {
        group.clear();
        if (ReadShellFolder(CSIDL_COMMON_PROGRAMS, programs)) group = ProductGroupIn(programs, productName);
    }
    if (!group.empty()) DeleteFileW(LauncherLinkIn(group, productName).c_str());
    DeleteLinkIn(CSIDL_STARTUP, productName);
    DeleteLinkIn(CSIDL_COMMON_STARTUP, productName);
    std::wstring desktop;
    // The user's desktop is used when the shell knows it and it exists. Otherwise the all-users
    // desktop is used, and nothing is deleted when neither is known.
    const bool ownDesktop = ReadShellFolder(CSIDL_DESKTOPDIRECTORY, desktop) && IsFolder(desktop);
    if (ownDesktop || ReadShellFolder(CSIDL_COMMON_DESKTOPDIRECTORY, desktop))
        DeleteFileW(LauncherLinkIn(desktop, productName).c_str());
    return group;
}

void RemoveUninstallLink(const std::wstring& group, const std::wstring& productName) {
    if (group.empty()) return;
    DeleteFileW(UninstallLinkIn(group, productName).c_str());
    RemoveDirectoryW(group.c_str());  // only when empty; "Corvane" above it stays
}

void RemoveProductShortcuts(const std::wstring& productName) {
    RemoveUninstallLink(RemoveProductShortcutsButUninstaller(productName), productName);
}

std::wstring ProgramFolder() {
    wchar_t path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    // A result of 1024 or more characters counts as truncated and gives empty.
    if (length == 0 || length >= 1024) return std::wstring();
    std::wstring folder(path, length);
    const size_t last = folder.rfind(L'\\');
    if (last == std::wstring::npos) return std::wstring();
    return folder.substr(0, last + 1);
}

std::wstring ComparablePath(const std::wstring& path) {
    if (path.empty()) return std::wstring();
    std::wstring full = CallWithBuffer(FullPath, path);
    if (full.empty()) return std::wstring();
    const std::wstring longName = CallWithBuffer(LongPath, full);
    // GetLongPathName fails for a path that does not exist, and the full path is then kept.
    if (!longName.empty()) full = longName;
    while (full.size() > 3 && (full.back() == L'\\' || full.back() == L'/')) full.pop_back();
    CharUpperBuffW(&full[0], static_cast<DWORD>(full.size()));
    return full;
}

bool IsSameFolder(const std::wstring& a, const std::wstring& b) {
    // Both must exist as folders, so two equal strings naming a missing path still compare false.
    if (!IsFolder(a) || !IsFolder(b)) return false;
    const std::wstring left = ComparablePath(a);
    return !left.empty() && left == ComparablePath(b);
}

bool FolderHoldsOnly(const std::wstring& folder, const std::wstring& keptName) {
    std::wstring base = folder;
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    // A folder given only as backslashes is refused rather than listed as the drive root.
    if (base.empty()) return false;
    WIN32_FIND_DATAW entry;
    HANDLE first = FindFirstFileW((base + L"\\*").c_str(), &entry);
    if (first == INVALID_HANDLE_VALUE) return false;
    std::unique_ptr<void, FindCloser> listing(first);
    do {
        const std::wstring name = entry.cFileName;
        if (name == L"." || name == L"..") continue;
        // Any entry whose name differs from keptName, file or folder alike, ends the listing with
        // false. A folder holding only "." and ".." gives true.
        if (CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, name.c_str(), -1, keptName.c_str(), -1) !=
            CSTR_EQUAL)
            return false;
    } while (FindNextFileW(listing.get(), &entry));
    return true;
}
