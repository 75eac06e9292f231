// The folders setup makes beside the install folder: the new install while it is being
// unpacked ("<install>.~new", "<install>.~new2", ...) and old installs set aside
// ("<install>.~old", ...). Each carries a marker file, written before the folder gets
// such a name, that names the run which made it. Only a real folder (no link) with
// that marker at its top is ever restored, unpacked into or removed; anything else of
// those names is the user's and is left alone. Shared by setup and the uninstaller.
#pragma once

#include <string>
#include <vector>

enum class SetupFolderKind { kNew, kOld };

struct SetupFolder {
    std::wstring path;
    SetupFolderKind kind;
    unsigned long long run;  // when the run that made it started (a FILETIME)
    bool replaced;           // an old install whose replacement stood complete in its place
};

// A run of setup: the time it started, which orders the folders of several runs.
struct SetupRun {
    SetupRun();
    unsigned long long started;
    unsigned long pid;
};

// The name of the marker file at the top of each of setup's folders.
extern const wchar_t kSetupMarkerName[];

// "<install>.~new" for the first attempt, then "<install>.~new2", ...; install without a
// trailing separator. attempt counts from 0.
std::wstring SetupFolderName(const std::wstring& install, SetupFolderKind kind, int attempt);
// How many names of each kind setup tries before it gives up.
const int kSetupFolderNames = 64;

// Writes the run's marker into folder (a new file; false when one stands there).
bool WriteSetupMarker(const std::wstring& folder, const SetupRun& run);
// Notes in the marker of an old install set aside that a complete new install stands
// in its place: from then on any run may remove it.
bool MarkSetupFolderReplaced(const std::wstring& folder);
// Deletes the marker at the top of folder when it is ours.
void DeleteSetupMarker(const std::wstring& folder);
// True when folder is a real folder, not a link, whose marker says setup made it; run
// is then the run that did.
bool CarriesSetupMarker(const std::wstring& folder, unsigned long long* run = nullptr, bool* replaced = nullptr);

// Setup's folders beside the install folder (install without a trailing separator):
// only marked ones, the newest run first.
std::vector<SetupFolder> FindSetupFolders(const std::wstring& install);

// Removes one of setup's folders when it carries the marker: everything in it, the
// marker last, so that a folder with a file still in use stays marked for a later run.
// True when the folder is gone. A link inside is removed as a link, never followed.
bool RemoveSetupFolder(const std::wstring& folder);

// True when folder holds nothing, or nothing but setup's marker.
bool FolderEmptyButMarker(const std::wstring& folder);
