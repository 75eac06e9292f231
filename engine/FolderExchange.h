// The install folder is never emptied in place: the payload goes into a new folder
// beside it, and the two are exchanged by renaming, so that at every moment the
// install folder holds either the whole old install or the whole new one. The folders
// beside it are setup's own (winutil/SetupFolders.h): marked before they get their
// names, under the first name that is free, and only marked ones are ever touched.
#pragma once

#include <string>

#include "winutil/SetupFolders.h"

// The folders of one exchange, all without a trailing separator and on one volume:
// the install folder, the new folder beside it and the place the old install was set
// aside (both empty until this run made them).
struct ExchangeFolders {
    explicit ExchangeFolders(const std::wstring& installDir);
    std::wstring install;
    std::wstring fresh;
    std::wstring aside;
    SetupRun run;
};

// An exchange cut short after the old install was set aside and before the new one
// took its place leaves no install folder (or the empty one setup makes at start): the
// newest old install set aside goes back. When it cannot be renamed back it stays
// where it is, whole, for a later run; it is removed only once a new install stands.
void RestoreSetAsideInstall(const ExchangeFolders& folders);

// What earlier runs left that can go now: their new folders that never took the
// install's place, old installs whose replacement stood complete, and a marker left in
// the install folder. Best effort.
void RemoveLeftovers(const ExchangeFolders& folders);

// Makes this run's new folder, marked, under the first free name. False when none of
// the names is free or the folder cannot be made.
bool MakeNewFolder(ExchangeFolders& folders, std::wstring& cause);
// Removes this run's new folder (best effort).
void RemoveNewFolder(ExchangeFolders& folders);

// Renames retry for a few seconds with growing pauses: a scanner or an indexer may hold
// a file of the folder open for a moment.
const unsigned long kRenameRetryMs = 6400;

// The exchange, in two renames. First the old install aside, under the first free
// name: false, nothing changed, when the install folder cannot be renamed. A missing
// install folder has nothing to set aside.
bool SetOldInstallAside(ExchangeFolders& folders, std::wstring& cause);
// Then the new folder into the install folder's place; on failure the old install goes
// back and the new folder stays where it was, for the caller to remove. Once in place,
// the old install set aside is marked as replaced.
bool PutNewInstallInPlace(ExchangeFolders& folders, std::wstring& cause);

// Once a new install stands in the install folder: every old install set aside, this
// run's and earlier ones (each marked as replaced first). What cannot be removed now stays, marked, for a later run.
void RemoveOldInstalls(const ExchangeFolders& folders);
