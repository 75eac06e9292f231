// What the uninstaller removes and where it may do so: the product's shortcuts, the
// check that it runs from the install folder, and what is left afterwards.
#pragma once

#include <string>

// Deletes the product's links by the names and in the places setup uses: the group
// in the user's Programs folder (the all-users one when the user's has none), the
// group folder once empty, both Startup folders and the desktop (the user's when
// that folder exists, else the all-users one). "Corvane" stays. Nothing is reported.
void RemoveProductShortcuts(const std::wstring& productName);

// The same in two steps, so that the uninstall link outlives an incomplete removal:
// first every link but the uninstall link, returning the group that holds it (empty
// when there is none); then the uninstall link and the group folder once empty.
std::wstring RemoveProductShortcutsButUninstaller(const std::wstring& productName);
void RemoveUninstallLink(const std::wstring& group, const std::wstring& productName);

// The folder that holds the running program, ending in "\"; empty when the module
// path cannot be read whole.
std::wstring ProgramFolder();

// A path in the form two names of one folder share: full, long names, no trailing
// separator, upper case. Empty for an empty path.
std::wstring ComparablePath(const std::wstring& path);

// True when both name the same existing folder.
bool IsSameFolder(const std::wstring& a, const std::wstring& b);

// True when the folder holds nothing but an entry of the given name (letter case
// ignored), or nothing at all. False when it cannot be listed.
bool FolderHoldsOnly(const std::wstring& folder, const std::wstring& keptName);
