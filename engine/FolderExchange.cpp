#include "engine/FolderExchange.h"

#include <windows.h>

#include "winutil/FileUtil.h"

namespace {

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// A rename within one folder: never replaces, never copies.
bool Rename(const std::wstring& from, const std::wstring& to) {
    return MoveFileExW(from.c_str(), to.c_str(), 0) != 0;
}

std::wstring ErrorText(const wchar_t* what, const std::wstring& path) {
    return L"***exchange: " + std::wstring(what) + L" " + path + L" failed, error " +
           std::to_wstring(GetLastError());
}

}  // namespace

ExchangeFolders::ExchangeFolders(const std::wstring& installDir) : install(installDir) {
    while (install.size() > 3 && install.back() == L'\\') install.pop_back();
    fresh = install + L".~new";
    aside = install + L".~old";
}

void RestoreSetAsideInstall(const ExchangeFolders& folders) {
    if (AttributesOf(folders.install) != INVALID_FILE_ATTRIBUTES) return;
    if (!IsRealFolder(AttributesOf(folders.aside))) return;
    if (Rename(folders.aside, folders.install))
        OutputDebugStringW((L"***exchange: " + folders.install + L" put back after an interrupted install").c_str());
}

void RemoveOwnFolder(const std::wstring& folder) {
    const DWORD attributes = AttributesOf(folder);
    if (attributes == INVALID_FILE_ATTRIBUTES) return;
    if (IsRealFolder(attributes)) {
        DeleteDirectory(folder.c_str(), true);
        return;
    }
    // A link or a stray file of our name: only the entry itself goes.
    if (!(attributes & FILE_ATTRIBUTE_DIRECTORY) || !RemoveDirectoryW(folder.c_str())) DeleteFileW(folder.c_str());
}

void RemoveLeftovers(const ExchangeFolders& folders) {
    RemoveOwnFolder(folders.fresh);
    // Only once the install folder is there again: otherwise the old install would go.
    if (AttributesOf(folders.install) != INVALID_FILE_ATTRIBUTES) RemoveOwnFolder(folders.aside);
}

bool SetOldInstallAside(const ExchangeFolders& folders, std::wstring& cause) {
    if (AttributesOf(folders.install) == INVALID_FILE_ATTRIBUTES) return true;
    if (Rename(folders.install, folders.aside)) return true;
    cause = ErrorText(L"setting aside", folders.install);
    return false;
}

bool PutNewInstallInPlace(const ExchangeFolders& folders, std::wstring& cause) {
    if (Rename(folders.fresh, folders.install)) return true;
    cause = ErrorText(L"renaming", folders.fresh);
    RestoreSetAsideInstall(folders);
    return false;
}
