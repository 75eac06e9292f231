/*
 * Builds the product's shortcut paths from the shell's programs and desktop folders for one scope,
 * using the product's group folder names.
 */
#include "winutil/ShortcutPaths.h"

#include <windows.h>
#include <shlobj.h>

#include "winutil/Product.h"

bool ReadShellFolder(int csidl, std::wstring& folder) {
    wchar_t buffer[MAX_PATH] = {};
    // Success with an empty buffer is also treated as failure, so a relative path like
    // "\Corvane\..." is never built.
    if (!SHGetSpecialFolderPathW(nullptr, buffer, csidl, FALSE) || !buffer[0]) return false;
    folder = buffer;
    return true;
}

std::wstring ProductGroupIn(const std::wstring& programs, const std::wstring& productName) {
    return programs + L"\\" + kGroupParentFolder + L"\\" + productName;
}

std::wstring LauncherLinkIn(const std::wstring& folder, const std::wstring& productName) {
    return folder + L"\\" + productName + L".lnk";
}

std::wstring UninstallLinkIn(const std::wstring& folder, const std::wstring& productName) {
    return folder + L"\\" + kUninstallLinkPrefix + productName + L".lnk";
}

bool GetShortcutPaths(const std::wstring& productName, bool allUsers, ShortcutPaths& paths) {
    std::wstring programs, desktop;
    // Both folders are read before paths is written, so on failure paths is left as it was.
    if (!ReadShellFolder(allUsers ? CSIDL_COMMON_PROGRAMS : CSIDL_PROGRAMS, programs)) return false;
    if (!ReadShellFolder(allUsers ? CSIDL_COMMON_DESKTOPDIRECTORY : CSIDL_DESKTOPDIRECTORY, desktop))
        return false;
    paths.group = ProductGroupIn(programs, productName);
    // The launcher and uninstall links lie inside the group, while the desktop link lies directly
    // in the desktop folder.
    paths.launcher = LauncherLinkIn(paths.group, productName);
    paths.desktop = LauncherLinkIn(desktop, productName);
    paths.uninstall = UninstallLinkIn(paths.group, productName);
    return true;
}
