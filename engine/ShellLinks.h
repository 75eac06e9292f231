#pragma once

#include <string>

#include "winutil/ShortcutPaths.h"

// One attempt in one scope: the launcher and uninstall shortcuts in the product group and
// the launcher shortcut on the desktop. The launcher shortcuts take "tool.ico" from the
// install folder as icon when that file exists. On failure the group is removed again.
bool CreateShortcutsIn(const std::wstring& productName, const std::wstring& installDir,
                       const std::wstring& uninstallerPath, const std::wstring& launcherPath,
                       bool allUsers);

// Per user first; all users only when that attempt failed.
bool CreateShortcuts(const std::wstring& productName, const std::wstring& installDir,
                     const std::wstring& uninstallerPath, const std::wstring& launcherPath);
