// Where the product's shortcuts live, as setup creates them and the uninstaller
// removes them.
#pragma once

#include <string>

// The shortcut places of one scope (per user or all users).
struct ShortcutPaths {
    std::wstring group;      // <programs>\Corvane\<product>
    std::wstring launcher;   // <group>\<product>.lnk
    std::wstring desktop;    // <desktop>\<product>.lnk
    std::wstring uninstall;  // <group>\卸载<product>.lnk
};

// A special folder (CSIDL_*) looked up without creating it; false when the shell does
// not know it.
bool ReadShellFolder(int csidl, std::wstring& folder);

// The product group inside a Programs folder: <programs>\Corvane\<product>.
std::wstring ProductGroupIn(const std::wstring& programs, const std::wstring& productName);
// "<folder>\<product>.lnk", the launcher link's name in any folder.
std::wstring LauncherLinkIn(const std::wstring& folder, const std::wstring& productName);
// "<folder>\卸载<product>.lnk".
std::wstring UninstallLinkIn(const std::wstring& folder, const std::wstring& productName);

// Reads the scope's programs and desktop folders (without creating them) and builds the
// four paths; false when the shell does not know one of the folders.
bool GetShortcutPaths(const std::wstring& productName, bool allUsers, ShortcutPaths& paths);
