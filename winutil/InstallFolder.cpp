#include <windows.h>
#include <shlobj.h>

#include "winutil/Product.h"
#include "winutil/SessionUser.h"
#include "winutil/StringConv.h"

bool GetInstallFolder(std::wstring& folder) {
    folder.clear();
    std::wstring user;
    GetSessionUserName(user);
    char appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE) || !appData[0]) return false;
    folder = SubstituteUserFolder(ToWide(appData), user) + kInstallSubfolder;
    return true;
}
