// The install folder is never emptied in place: the payload goes into a new folder
// beside it, and the two are exchanged by renaming, so that at every moment the
// install folder holds either the whole old install or the whole new one.
#pragma once

#include <string>

// The folders of one exchange, all without a trailing separator and on one volume:
// the install folder, the new folder beside it ("<install>.~new") and the place the
// old install is set aside ("<install>.~old").
struct ExchangeFolders {
    explicit ExchangeFolders(const std::wstring& installDir);
    std::wstring install;
    std::wstring fresh;
    std::wstring aside;
};

// An exchange cut short after the old install was set aside and before the new one
// took its place leaves no install folder: the old one is put back.
void RestoreSetAsideInstall(const ExchangeFolders& folders);

// What earlier runs left: a new folder that never took the install's place, and an old
// install set aside but not yet removed. Best effort; links are removed as links.
void RemoveLeftovers(const ExchangeFolders& folders);

// Removes one of our own folders, never following it when it is a link.
void RemoveOwnFolder(const std::wstring& folder);

// The exchange, in two renames. First the old install aside: false, nothing changed,
// when the install folder cannot be renamed now (in use, on some systems). A missing
// install folder has nothing to set aside.
bool SetOldInstallAside(const ExchangeFolders& folders, std::wstring& cause);
// Then the new folder into the install folder's place; on failure the old install goes
// back and the new folder stays where it was, for the caller to remove.
bool PutNewInstallInPlace(const ExchangeFolders& folders, std::wstring& cause);
