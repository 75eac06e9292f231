// install_check_bench ARCHIVE FOLDER [RUNS]: times the checks setup makes when it
// replaces the install in FOLDER by ARCHIVE (directory and names, room, files of the
// old install in use), and prints each run in milliseconds.
#include <windows.h>

#include <cstdio>
#include <cwchar>
#include <string>

#include "engine/FolderExchange.h"
#include "engine/InstallCheck.h"
#include "winutil/StringConv.h"

int wmain(int argc, wchar_t** argv) {
    if (argc < 3) return 2;
    std::string archive, fresh;
    const ExchangeFolders folders(argv[2]);
    if (!ToAnsiPath(argv[1], archive) ||
        !ToAnsiPath(SetupFolderName(folders.install, SetupFolderKind::kNew, 0), fresh))
        return 2;
    const int runs = argc > 3 ? _wtoi(argv[3]) : 5;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    for (int i = 0; i < runs; ++i) {
        std::wstring cause, blocked;
        QueryPerformanceCounter(&start);
        const bool passed = CheckInstallCanSucceed(archive, folders.install, fresh, cause) &&
                            TreeDeletableNow(folders.install, blocked);
        QueryPerformanceCounter(&end);
        if (!passed) return 1;
        std::printf("%.1f\n", static_cast<double>(end.QuadPart - start.QuadPart) * 1000.0 / frequency.QuadPart);
    }
    return 0;
}
