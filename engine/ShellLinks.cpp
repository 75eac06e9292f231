/*
 * Creates the product group with launcher and uninstall shortcuts, plus a desktop launcher
 * shortcut, by saving one shell link object under three names. CreateShortcutsIn gets the COM
 * objects and the target paths, and SaveAllLinks saves the links; a failure there removes the
 * group folder. CreateShortcuts tries the per-user scope before all users.
 */
#include "engine/ShellLinks.h"

#include "engine/ComRef.h"
#include "winutil/FileUtil.h"

#include <windows.h>
#include <shlobj.h>

namespace {

// The working folder of a shortcut: its target's folder, without the last separator.
std::wstring FolderOf(const std::wstring& path) {
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? std::wstring() : path.substr(0, slash);
}

bool FileExists(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

bool SaveLink(IPersistFile* file, const std::wstring& path) {
    // TRUE makes the saved file the object's current file; a failure is written to the debugger
    // output.
    if (SUCCEEDED(file->Save(path.c_str(), TRUE))) return true;
    OutputDebugStringW((L"***save " + path + L" failed").c_str());
    return false;
}

// The steps that can fail part-way; the caller cleans up after a failure.
bool SaveAllLinks(IShellLinkW* link, IPersistFile* file, const ShortcutPaths& paths,
                  const std::wstring& installDir, const std::wstring& uninstallerPath,
                  const std::wstring& launcherPath) {
    const std::wstring iconPath = installDir + L"tool.ico";
    // The result is not checked here; only the Save calls decide success.
    MakeDirectory(paths.group.c_str());

    link->SetPath(launcherPath.c_str());
    link->SetWorkingDirectory(FolderOf(launcherPath).c_str());
    if (FileExists(iconPath)) link->SetIconLocation(iconPath.c_str(), 0);
    // The same link, pointing at the launcher, is saved twice: once in the group and once on the
    // desktop.
    if (!SaveLink(file, paths.launcher)) return false;
    if (!SaveLink(file, paths.desktop)) return false;

    // Gives the shell a moment with the new launcher links before the group changes again.
    Sleep(500);

    link->SetPath(uninstallerPath.c_str());
    link->SetWorkingDirectory(FolderOf(uninstallerPath).c_str());
    // The object still carries tool.ico from the launcher; an empty location clears it, so the
    // uninstall shortcut does not show that icon.
    link->SetIconLocation(L"", 0);
    return SaveLink(file, paths.uninstall);
}

}  // namespace

bool CreateShortcutsIn(const std::wstring& productName, const std::wstring& installDir,
                       const std::wstring& uninstallerPath, const std::wstring& launcherPath,
                       bool allUsers) {
    ScopedCom com;
    ComRef<IShellLinkW> link;
    if (FAILED(CoCreateInstance(CLSID_ShellLink, nullptr, CLSCTX_INPROC_SERVER, IID_IShellLinkW,
                                link.out()))) {
        OutputDebugStringW(L"***CoCreateInstance failed.");
        return false;
    }
    ComRef<IPersistFile> file;
    if (FAILED(link->QueryInterface(IID_IPersistFile, file.out()))) {
        OutputDebugStringW(L"***QueryInterface failed");
        return false;
    }
    ShortcutPaths paths;
    if (!GetShortcutPaths(productName, allUsers, paths)) {
        OutputDebugStringW(L"***shell folder not found");
        return false;
    }
    if (SaveAllLinks(link.get(), file.get(), paths, installDir, uninstallerPath, launcherPath))
        return true;
    // A half-made group is worse than none; a desktop link saved already stays.
    ShellDelete(paths.group.c_str(), false, false);
    return false;
}

bool CreateShortcuts(const std::wstring& productName, const std::wstring& installDir,
                     const std::wstring& uninstallerPath, const std::wstring& launcherPath) {
    // Short-circuit: the all-users attempt runs only after the per-user one returned false, and by
    // then the per-user group has been deleted.
    return CreateShortcutsIn(productName, installDir, uninstallerPath, launcherPath, false) ||
           CreateShortcutsIn(productName, installDir, uninstallerPath, launcherPath, true);
}
