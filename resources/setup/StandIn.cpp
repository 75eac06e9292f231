// A stand-in for a program that the installer starts but that this kit does not make
// (the runtime redistributable). It records that it ran, in a
// file next to itself named after it with ".ran" appended (its command line inside),
// and exits with status 0.
#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    wchar_t path[MAX_PATH + 8] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 0;
    lstrcatW(path, L".ran");
    HANDLE marker = CreateFileW(path, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (marker == INVALID_HANDLE_VALUE) return 0;
    const wchar_t* commandLine = GetCommandLineW();
    DWORD written = 0;
    WriteFile(marker, commandLine, static_cast<DWORD>(lstrlenW(commandLine) * sizeof(wchar_t)), &written, nullptr);
    CloseHandle(marker);
    return 0;
}
