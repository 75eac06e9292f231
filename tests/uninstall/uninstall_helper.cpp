// A stand-in for a running Kestrane in the uninstaller's tests:
//   uninstall_helper mutex READY RELEASE   creates "OnlyRun" owned, writes READY, and
//                                          holds it until the file RELEASE exists
#include <windows.h>

#include <cwchar>

int wmain(int argc, wchar_t** argv) {
    if (argc != 4 || wcscmp(argv[1], L"mutex") != 0) return 2;
    HANDLE marker = CreateMutexW(nullptr, TRUE, L"OnlyRun");
    if (!marker) return 3;
    HANDLE ready = CreateFileW(argv[2], GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (ready == INVALID_HANDLE_VALUE) return 4;
    CloseHandle(ready);
    while (GetFileAttributesW(argv[3]) == INVALID_FILE_ATTRIBUTES) Sleep(50);
    CloseHandle(marker);
    return 0;
}
