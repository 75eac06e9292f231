/*
 * Decides whether a path lies inside the install folder and moves the working folder out of it.
 * LiesInFolder takes the folder's volume-and-index identity once. It then walks the full path
 * upward with ParentOf, comparing each level's identity. LeaveInstallFolder applies it first to
 * the program's own folder, then to the temporary folder.
 */
#include "engine/SetupPlace.h"

#include <windows.h>

#include "framework/Handles.h"

namespace {

struct FolderIdentity {
    DWORD volume;
    DWORD indexHigh;
    DWORD indexLow;
    bool operator==(const FolderIdentity& other) const {
        return volume == other.volume && indexHigh == other.indexHigh && indexLow == other.indexLow;
    }
};

// Attributes only, all sharing: no one else is kept from the file or folder meanwhile.
bool IdentityOf(const std::wstring& path, FolderIdentity& identity) {
    // FILE_FLAG_BACKUP_SEMANTICS lets CreateFileW open a folder as well as a file; a path that
    // cannot be opened yields false.
    ScopedHandle handle(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr, OPEN_EXISTING,
                                    FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    BY_HANDLE_FILE_INFORMATION info;
    if (!handle.valid() || !GetFileInformationByHandle(handle.get(), &info)) return false;
    identity = {info.dwVolumeSerialNumber, info.nFileIndexHigh, info.nFileIndexLow};
    return true;
}

std::wstring FullPathOf(const std::wstring& path) {
    wchar_t full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(path.c_str(), MAX_PATH * 2, full, nullptr);
    // When the buffer is too small, GetFullPathNameW returns the size it needs, terminator
    // included, so a length at or above the buffer size counts as failure; the empty result makes
    // LiesInFolder return false.
    if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
    return std::wstring(full, length);
}

// The folder above path (without a trailing separator but for a drive's root); empty
// above a root.
std::wstring ParentOf(const std::wstring& path) {
    if (path.size() <= 3) return std::wstring();
    const size_t last = path.rfind(L'\\');
    if (last == std::wstring::npos || last < 2) return std::wstring();
    // Example: "C:\Prog\Tarn" gives "C:\Prog", and "C:\Prog" gives "C:\" because its last
    // separator sits at index 2; "C:\" is three characters and gives empty, ending the walk.
    return path.substr(0, last == 2 ? 3 : last);
}

std::wstring FolderOf(const std::wstring& file) {
    const size_t last = file.rfind(L'\\');
    return last == std::wstring::npos ? std::wstring() : file.substr(0, last + 1);
}

}  // namespace

bool LiesInFolder(const std::wstring& path, const std::wstring& folder) {
    FolderIdentity target;
    if (folder.empty() || !IdentityOf(folder, target)) return false;
    std::wstring level = FullPathOf(path);
    while (level.size() > 3 && level.back() == L'\\') level.pop_back();
    for (; !level.empty(); level = ParentOf(level)) {
        FolderIdentity identity;
        if (IdentityOf(level, identity) && identity == target) return true;
    }
    return false;
}

std::wstring OwnProgramPath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        // GetModuleFileNameW fills the whole buffer when it truncates, so only a shorter length
        // proves the path complete; the buffer doubles 260, 520, … up to 33280, then gives up with
        // empty.
        if (length < path.size()) return path.substr(0, length);
        if (path.size() >= 32768) return std::wstring();
        path.resize(path.size() * 2);
    }
}

void LeaveInstallFolder(const std::wstring& installDir) {
    const std::wstring own = FolderOf(OwnProgramPath());
    if (!own.empty() && !LiesInFolder(own, installDir) && SetCurrentDirectoryW(own.c_str())) return;
    wchar_t temp[MAX_PATH + 1] = {};
    const DWORD length = GetTempPathW(MAX_PATH + 1, temp);
    if (length == 0 || length > MAX_PATH) return;
    if (!LiesInFolder(temp, installDir)) SetCurrentDirectoryW(temp);
}
