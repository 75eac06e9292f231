#include "engine/FolderExchange.h"

#include <windows.h>

#include "framework/Handles.h"

namespace {

DWORD AttributesOf(const std::wstring& path) { return GetFileAttributesW(path.c_str()); }

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

// Nothing stands at the name, a link that points nowhere included, which the
// attributes alone would not show.
bool NameIsFree(const std::wstring& path) {
    if (AttributesOf(path) != INVALID_FILE_ATTRIBUTES) return false;
    WIN32_FIND_DATAW entry;
    ScopedFind listing(FindFirstFileW(path.c_str(), &entry));
    return !listing.valid();
}

bool RetryMayHelp(DWORD error) {
    return error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND && error != ERROR_ALREADY_EXISTS &&
           error != ERROR_FILE_EXISTS;
}

// A rename within one folder: never replaces, never copies. Retried while it fails for
// a reason that may pass, with growing pauses, for about kRenameRetryMs.
bool Rename(const std::wstring& from, const std::wstring& to) {
    DWORD pause = 50, waited = 0;
    for (;;) {
        if (MoveFileExW(from.c_str(), to.c_str(), 0)) return true;
        const DWORD error = GetLastError();
        if (!RetryMayHelp(error) || waited >= kRenameRetryMs) {
            SetLastError(error);
            return false;
        }
        Sleep(pause);
        waited += pause;
        pause = pause * 2 > 800 ? 800 : pause * 2;
    }
}

std::wstring ErrorText(const wchar_t* what, const std::wstring& path) {
    return L"***exchange: " + std::wstring(what) + L" " + path + L" failed, error " +
           std::to_wstring(GetLastError());
}

// The install folder as setup makes it at start: missing, or empty but for a marker.
bool InstallFolderEmpty(const std::wstring& install) {
    const DWORD attributes = AttributesOf(install);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    return IsRealFolder(attributes) && FolderEmptyButMarker(install);
}

}  // namespace

ExchangeFolders::ExchangeFolders(const std::wstring& installDir) : install(installDir) {
    while (install.size() > 3 && install.back() == L'\\') install.pop_back();
}

void RestoreSetAsideInstall(const ExchangeFolders& folders) {
    if (!InstallFolderEmpty(folders.install)) return;
    for (const SetupFolder& found : FindSetupFolders(folders.install)) {
        if (found.kind != SetupFolderKind::kOld || found.replaced) continue;
        // The empty folder made at start makes way; it comes back if the old one cannot.
        const bool hadFolder = AttributesOf(folders.install) != INVALID_FILE_ATTRIBUTES;
        if (hadFolder) {
            DeleteSetupMarker(folders.install);
            if (!RemoveDirectoryW(folders.install.c_str())) return;
        }
        if (Rename(found.path, folders.install)) {
            DeleteSetupMarker(folders.install);
            OutputDebugStringW(
                (L"***exchange: " + folders.install + L" put back after an interrupted install").c_str());
        } else {
            OutputDebugStringW(ErrorText(L"putting back", found.path).c_str());
            if (hadFolder) CreateDirectoryW(folders.install.c_str(), nullptr);
        }
        return;  // only the newest: an older one was replaced by a later install
    }
}

void RemoveLeftovers(const ExchangeFolders& folders) {
    for (const SetupFolder& found : FindSetupFolders(folders.install))
        if ((found.kind == SetupFolderKind::kNew && found.path != folders.fresh) || found.replaced)
            RemoveSetupFolder(found.path);
    // A run ended between marking the install folder and setting it aside.
    DeleteSetupMarker(folders.install);
}

bool MakeNewFolder(ExchangeFolders& folders, std::wstring& cause) {
    for (int attempt = 0; attempt < kSetupFolderNames; ++attempt) {
        const std::wstring name = SetupFolderName(folders.install, SetupFolderKind::kNew, attempt);
        // Made by this call or not used: whatever stood there is someone else's.
        if (!NameIsFree(name) || !CreateDirectoryW(name.c_str(), nullptr)) continue;
        if (!IsRealFolder(AttributesOf(name)) || !WriteSetupMarker(name, folders.run)) {
            RemoveDirectoryW(name.c_str());
            continue;
        }
        folders.fresh = name;
        return true;
    }
    cause = L"***exchange: no free name for the new folder beside " + folders.install;
    return false;
}

void RemoveNewFolder(ExchangeFolders& folders) {
    if (folders.fresh.empty()) return;
    RemoveSetupFolder(folders.fresh);
}

bool SetOldInstallAside(ExchangeFolders& folders, std::wstring& cause) {
    const DWORD attributes = AttributesOf(folders.install);
    if (attributes == INVALID_FILE_ATTRIBUTES) return true;
    if (!IsRealFolder(attributes)) {
        cause = L"***exchange: " + folders.install + L" is not a folder";
        return false;
    }
    // Marked before it gets a name of ours, so that no run takes a user's folder of
    // that name for an old install.
    DeleteSetupMarker(folders.install);
    if (!WriteSetupMarker(folders.install, folders.run)) {
        cause = ErrorText(L"marking", folders.install);
        return false;
    }
    for (int attempt = 0; attempt < kSetupFolderNames; ++attempt) {
        const std::wstring name = SetupFolderName(folders.install, SetupFolderKind::kOld, attempt);
        if (!NameIsFree(name)) continue;
        if (Rename(folders.install, name)) {
            folders.aside = name;
            return true;
        }
        const DWORD error = GetLastError();
        if (error == ERROR_ALREADY_EXISTS || error == ERROR_FILE_EXISTS) continue;  // taken meanwhile
        cause = ErrorText(L"setting aside", folders.install);
        DeleteSetupMarker(folders.install);
        return false;
    }
    cause = L"***exchange: no free name to set " + folders.install + L" aside";
    DeleteSetupMarker(folders.install);
    return false;
}

bool PutNewInstallInPlace(ExchangeFolders& folders, std::wstring& cause) {
    if (Rename(folders.fresh, folders.install)) {
        folders.fresh.clear();
        DeleteSetupMarker(folders.install);
        if (!folders.aside.empty()) MarkSetupFolderReplaced(folders.aside);
        return true;
    }
    cause = ErrorText(L"renaming", folders.fresh);
    if (!folders.aside.empty() && AttributesOf(folders.install) == INVALID_FILE_ATTRIBUTES &&
        Rename(folders.aside, folders.install)) {
        DeleteSetupMarker(folders.install);
        folders.aside.clear();
    }
    return false;
}

void RemoveOldInstalls(const ExchangeFolders& folders) {
    for (const SetupFolder& found : FindSetupFolders(folders.install))
        if (found.kind == SetupFolderKind::kOld) {
            MarkSetupFolderReplaced(found.path);
            RemoveSetupFolder(found.path);
        }
}
