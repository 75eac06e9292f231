// install_check_bench ARCHIVE FOLDER [RUNS]: times the checks setup makes before it
// empties FOLDER to unpack ARCHIVE there (directory and names, files in use, room),
// and prints each run in milliseconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "engine/InstallCheck.h"
#include "winutil/StringConv.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    std::string archive, folder;
    const std::wstring installDir = argv[2];
    if (!ToAnsiPath(argv[1], archive) || !ToAnsiPath(installDir, folder)) return 2;
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < runs; ++i) {
        std::wstring cause;
        QueryPerformanceCounter(&start);
        const bool passed = CheckInstallCanSucceed(archive, installDir, folder, cause);
        QueryPerformanceCounter(&end);
        if (!passed) return 1;
        std::printf("%.1f\n", static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
    }
    return 0;
}
