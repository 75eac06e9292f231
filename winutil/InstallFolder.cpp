#include <windows.h>
#include <shlobj.h>

#include "winutil/Product.h"
#include "winutil/SessionUser.h"
#include "winutil/StringConv.h"

namespace {

// "X:\..." or "\\server\...": anything else would be read against the current folder.
bool IsAbsolutePath(const std::wstring& path) {
    if (path.size() >= 3 && path[1] == L':' && path[2] == L'\\') return true;
    return path.size() >= 3 && path[0] == L'\\' && path[1] == L'\\';
}

std::wstring AccountName() {
    wchar_t name[256 + 1] = {};
    DWORD size = 256 + 1;
    return GetUserNameW(name, &size) ? std::wstring(name) : std::wstring();
}

}  // namespace

std::wstring UserDataFolder(const std::wstring& appData, const std::wstring& sessionUser,
                            const std::wstring& account) {
    // Run by the session's own user, the folder is the one the system reports, where
    // ever a redirected or renamed profile has put it.
    if (!account.empty() && _wcsicmp(sessionUser.c_str(), account.c_str()) == 0) return appData;
    return SubstituteUserFolder(appData, sessionUser);
}

bool InstallFolderIsLinked(const std::wstring& folder) {
    std::wstring level = folder;
    while (!level.empty() && level.back() == L'\\') level.pop_back();
    // One level per folder name in kInstallSubfolder, from the install folder upwards.
    for (const wchar_t* c = kInstallSubfolder; *c; ++c) {
        if (*c != L'\\' || c[1] == L'\0') continue;
        const DWORD attributes = GetFileAttributesW(level.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_REPARSE_POINT)) return true;
        const size_t last = level.rfind(L'\\');
        if (last == std::wstring::npos) break;
        level.erase(last);
    }
    return false;
}

bool GetInstallFolder(std::wstring& folder) {
    folder.clear();
    std::wstring user;
    GetSessionUserName(user);
    // The wide form: the narrow one would turn a character outside the code page into
    // a look-alike, naming another user's folder. The install folder must still have
    // an exact narrow form, since the payload is unpacked through it.
    wchar_t appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) return false;
    const std::wstring found = UserDataFolder(appData, user, AccountName()) + kInstallSubfolder;
    std::string narrow;
    if (!IsAbsolutePath(found) || !ToAnsiPath(found, narrow)) return false;
    folder = found;
    return true;
}
