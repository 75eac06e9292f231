// Looks at a running setup wizard from outside, and plays the parts the wizard tests
// need around it:
//   wizard_probe state                  the wizard's window and controls, one line each
//   wizard_probe licence                the licence box's text (UTF-8)
//   wizard_probe windows                visible top-level windows: pid, size, title
//   wizard_probe restore                restores the minimised wizard as the task bar does
//   wizard_probe close W H              ends the process of each visible top-level window
//                                       of that size (the launcher the test made setup start)
//   wizard_probe mutex NAME READY STOP  holds a named mutex until the file STOP exists
//   wizard_probe time-install READY     once the wizard shows page 0, writes READY, then
//                                       prints the milliseconds from page 1 to page 2
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

namespace {

const wchar_t kTitle[] = L"Kestrane-安装向导";

std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
    return out;
}

std::wstring TextOf(HWND hwnd) {
    const LRESULT length = SendMessageW(hwnd, WM_GETTEXTLENGTH, 0, 0);
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    const LRESULT copied = SendMessageW(hwnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(&text[0]));
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

bool WaitForFile(const std::wstring& path, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (Exists(path)) return true;
        Sleep(100);
    }
    return false;
}

int State() {
    HWND wizard = FindWindowW(nullptr, kTitle);
    if (!wizard) return 1;
    RECT window{}, client{};
    GetWindowRect(wizard, &window);
    GetClientRect(wizard, &client);
    std::printf("window %ld %ld %ld %ld visible=%d iconic=%d client=%ldx%ld\n", window.left, window.top,
                window.right - window.left, window.bottom - window.top, IsWindowVisible(wizard) ? 1 : 0,
                IsIconic(wizard) ? 1 : 0, client.right, client.bottom);
    for (int id : {1000, 1001, 1002, 1003, 1008, 1010, 1013, 1014}) {
        HWND control = GetDlgItem(wizard, id);
        if (!control) {
            std::printf("control %d missing\n", id);
            continue;
        }
        RECT rect{};
        GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, wizard, reinterpret_cast<POINT*>(&rect), 2);
        std::printf("control %d visible=%d enabled=%d checked=%d rect=%ld,%ld,%ld,%ld\n", id,
                    IsWindowVisible(control) ? 1 : 0, IsWindowEnabled(control) ? 1 : 0,
                    static_cast<int>(SendMessageW(control, BM_GETCHECK, 0, 0)), rect.left, rect.top, rect.right,
                    rect.bottom);
    }
    std::printf("launch-caption %s\n", Utf8(TextOf(GetDlgItem(wizard, 1010))).c_str());
    return 0;
}

int Licence() {
    HWND wizard = FindWindowW(nullptr, kTitle);
    if (!wizard) return 1;
    std::printf("%s\n", Utf8(TextOf(GetDlgItem(wizard, 1014))).c_str());
    return 0;
}

BOOL CALLBACK PrintWindow(HWND hwnd, LPARAM) {
    if (!IsWindowVisible(hwnd)) return TRUE;
    DWORD pid = 0;
    GetWindowThreadProcessId(hwnd, &pid);
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    std::printf("%lu %ldx%ld %s\n", pid, rect.right - rect.left, rect.bottom - rect.top, Utf8(TextOf(hwnd)).c_str());
    return TRUE;
}

BOOL CALLBACK EndSized(HWND hwnd, LPARAM size) {
    RECT rect{};
    GetWindowRect(hwnd, &rect);
    const SIZE* wanted = reinterpret_cast<const SIZE*>(size);
    if (IsWindowVisible(hwnd) && rect.right - rect.left == wanted->cx && rect.bottom - rect.top == wanted->cy) {
        DWORD pid = 0;
        GetWindowThreadProcessId(hwnd, &pid);
        if (HANDLE process = OpenProcess(PROCESS_TERMINATE, FALSE, pid)) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    }
    return TRUE;
}

int HoldMutex(const wchar_t* name, const wchar_t* ready, const wchar_t* stop) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    if (!mutex) return 3;
    if (FILE* f = _wfopen(ready, L"wb")) fclose(f);
    WaitForFile(stop, 300);
    CloseHandle(mutex);
    return 0;
}

// Page 1 has begun when the install button is hidden; page 2 when "取消" is hidden.
int TimeInstall(const wchar_t* ready) {
    HWND wizard = nullptr;
    for (int i = 0; i < 6000 && !(wizard = FindWindowW(nullptr, kTitle)); ++i) Sleep(10);
    if (!wizard) return 1;
    if (FILE* f = _wfopen(ready, L"wb")) fclose(f);
    const HWND install = GetDlgItem(wizard, 1003), cancel = GetDlgItem(wizard, 1002);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    while (IsWindowVisible(install)) Sleep(1);
    QueryPerformanceCounter(&start);
    while (IsWindowVisible(cancel)) {
        if (!IsWindow(wizard)) return 1;
        Sleep(1);
    }
    QueryPerformanceCounter(&end);
    std::printf("%lld\n", (end.QuadPart - start.QuadPart) * 1000 / frequency.QuadPart);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 2 && wcscmp(argv[1], L"state") == 0) return State();
    if (argc == 2 && wcscmp(argv[1], L"licence") == 0) return Licence();
    if (argc == 2 && wcscmp(argv[1], L"windows") == 0) return EnumWindows(PrintWindow, 0) ? 0 : 1;
    if (argc == 2 && wcscmp(argv[1], L"restore") == 0) {
        HWND wizard = FindWindowW(nullptr, kTitle);
        return wizard && PostMessageW(wizard, WM_SYSCOMMAND, SC_RESTORE, 0) ? 0 : 1;
    }
    if (argc == 4 && wcscmp(argv[1], L"close") == 0) {
        SIZE size{_wtoi(argv[2]), _wtoi(argv[3])};
        return EnumWindows(EndSized, reinterpret_cast<LPARAM>(&size)) ? 0 : 1;
    }
    if (argc == 5 && wcscmp(argv[1], L"mutex") == 0) return HoldMutex(argv[2], argv[3], argv[4]);
    if (argc == 3 && wcscmp(argv[1], L"time-install") == 0) return TimeInstall(argv[2]);
    return 2;
}
