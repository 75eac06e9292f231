#pragma once

#include <string>

// Where the product's shortcuts live in one scope (per user or all users). The
// uninstaller removes them by the same names and places.
struct ShortcutPaths {
    std::wstring group;      // <programs>\Corvane\<product>
    std::wstring launcher;   // <group>\<product>.lnk
    std::wstring desktop;    // <desktop>\<product>.lnk
    std::wstring uninstall;  // <group>\卸载<product>.lnk
};

// Reads the scope's programs and desktop folders (without creating them) and builds the
// four paths; false when the shell does not know one of the folders.
bool GetShortcutPaths(const std::wstring& productName, bool allUsers, ShortcutPaths& paths);

// One attempt in one scope: the launcher and uninstall shortcuts in the product group and
// the launcher shortcut on the desktop. The launcher shortcuts take "tool.ico" from the
// install folder as icon when that file exists. On failure the group is removed again.
bool CreateShortcutsIn(const std::wstring& productName, const std::wstring& installDir,
                       const std::wstring& uninstallerPath, const std::wstring& launcherPath,
                       bool allUsers);

// Per user first; all users only when that attempt failed.
bool CreateShortcuts(const std::wstring& productName, const std::wstring& installDir,
                     const std::wstring& uninstallerPath, const std::wstring& launcherPath);
