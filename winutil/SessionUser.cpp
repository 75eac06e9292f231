/*
 * Reads the name of the user logged on to this process's session through functions looked up in
 * wtsapi32.dll at run time, and builds a path with a user name put in place of one folder.
 */
#include "winutil/SessionUser.h"

#include <windows.h>
#include <wtsapi32.h>

#include "framework/Module.h"

namespace {
typedef BOOL(WINAPI* QuerySessionInformationW)(HANDLE, DWORD, WTS_INFO_CLASS, LPWSTR*, DWORD*);
typedef void(WINAPI* FreeMemory)(PVOID);
}  // namespace

bool GetSessionUserName(std::wstring& name) {
    name.clear();
    // Loaded from the system folder by full path at run time: setup starts from
    // download folders, where a planted wtsapi32.dll would otherwise be found first.
    const ScopedLibrary library(LoadSystemLibrary(L"wtsapi32.dll"));
    if (!library) return false;
    auto query = reinterpret_cast<QuerySessionInformationW>(
        reinterpret_cast<void*>(GetProcAddress(library.get(), "WTSQuerySessionInformationW")));
    auto release =
        reinterpret_cast<FreeMemory>(reinterpret_cast<void*>(GetProcAddress(library.get(), "WTSFreeMemory")));
    if (!query || !release) return false;
    // The session API allocates the buffer and WTSFreeMemory from the same library frees it. A
    // call that succeeds with no buffer leaves name empty and still returns true.
    LPWSTR buffer = nullptr;
    DWORD bytes = 0;
    if (!query(WTS_CURRENT_SERVER_HANDLE, WTS_CURRENT_SESSION, WTSUserName, &buffer, &bytes)) return false;
    if (buffer) {
        name = buffer;
        release(buffer);
    }
    return true;
}

std::wstring SubstituteUserFolder(const std::wstring& path, const std::wstring& name) {
    if (name.empty()) return path;
    const size_t first = path.find(L'\\');
    if (first == std::wstring::npos) return path;
    // c and d are the second and third "\". For "D:\Profiles\old\Roaming" with "new", first is 2,
    // c is 11 and d is 15, so the result is "D:\Profiles\" + "new" + "\Roaming".
    const size_t c = path.find(L'\\', first + 1);
    if (c == std::wstring::npos) return path;
    const size_t d = path.find(L'\\', c + 1);
    if (d == std::wstring::npos) return path;
    return path.substr(0, c + 1) + name + path.substr(d);
}
