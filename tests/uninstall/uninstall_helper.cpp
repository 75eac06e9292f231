// Stand-ins and probes for the uninstaller's tests:
//   uninstall_helper mutex READY RELEASE   creates "OnlyRun" owned, writes READY, and
//                                          holds it until the file RELEASE exists
//   uninstall_helper held NAME             exit 0 while a mutex of that name exists
//   uninstall_helper iconic                exit 0 while the uninstaller's window is minimised
//   uninstall_helper minimise [READY WATCH] waits for the uninstaller's window to show, then
//                                          minimises it at once, as its button 1000 does;
//                                          writes READY once it is watching, and exits 5
//                                          if WATCH was gone when the window was minimised
//   uninstall_helper restore               restores it as the task bar does
//   uninstall_helper short PATH            prints the short form of PATH (UTF-8)
//   uninstall_helper expand TEXT           prints TEXT with %NAME% expanded, as the
//                                          command interpreter expands it (UTF-8)
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t kWindowTitle[] = L"Kestrane卸载向导";

int HoldMarker(const wchar_t* ready, const wchar_t* release) {
    HANDLE marker = CreateMutexW(nullptr, TRUE, L"OnlyRun");
    if (!marker) return 3;
    HANDLE file = CreateFileW(ready, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 4;
    CloseHandle(file);
    while (GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    CloseHandle(marker);
    return 0;
}

int Held(const wchar_t* name) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!mutex) return 1;
    CloseHandle(mutex);
    return 0;
}

int PrintUtf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
    std::printf("%s\n", out.c_str());
    return 0;
}

int Short(const wchar_t* path) {
    wchar_t shortPath[MAX_PATH] = {};
    const DWORD length = GetShortPathNameW(path, shortPath, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    return PrintUtf8(shortPath);
}

int Expand(const wchar_t* text) {
    wchar_t expanded[4096] = {};
    const DWORD length = ExpandEnvironmentStringsW(text, expanded, 4096);
    if (length == 0 || length > 4096) return 1;
    return PrintUtf8(expanded);
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 4 && wcscmp(argv[1], L"mutex") == 0) return HoldMarker(argv[2], argv[3]);
    if (argc == 3 && wcscmp(argv[1], L"held") == 0) return Held(argv[2]);
    if (argc == 2 && wcscmp(argv[1], L"iconic") == 0) {
        HWND window = FindWindowW(nullptr, kWindowTitle);
        return window && IsIconic(window) ? 0 : 1;
    }
    if ((argc == 2 || argc == 4) && wcscmp(argv[1], L"minimise") == 0) {
        if (argc == 4) {
            HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
            if (ready == INVALID_HANDLE_VALUE) return 4;
            CloseHandle(ready);
        }
        for (int i = 0; i < 6000; ++i, Sleep(10)) {
            HWND window = FindWindowW(nullptr, kWindowTitle);
            if (!window || !IsWindowVisible(window)) continue;
            if (!PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0)) return 1;
            if (argc == 2) return 0;
            // A window that has only just shown may still be restored by its own start;
            // it is asked again until it stays down.
            for (int j = 0; j < 200 && !IsIconic(window); ++j) {
                Sleep(50);
                if (!IsIconic(window)) PostMessageW(window, WM_SYSCOMMAND, SC_MINIMIZE, 0);
            }
            if (!IsIconic(window)) return 1;
            return GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES ? 5 : 0;
        }
        return 1;
    }
    if (argc == 2 && wcscmp(argv[1], L"restore") == 0) {
        HWND window = FindWindowW(nullptr, kWindowTitle);
        return window && PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0) ? 0 : 1;
    }
    if (argc == 3 && wcscmp(argv[1], L"short") == 0) return Short(argv[2]);
    if (argc == 3 && wcscmp(argv[1], L"expand") == 0) return Expand(argv[2]);
    return 2;
}
