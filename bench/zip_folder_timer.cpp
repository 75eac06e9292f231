// zip_folder_timer FOLDER: zips FOLDER into FOLDER.zip with zip_folder.
// zip_folder_timer --walk FOLDER: walks FOLDER and reads every file (what any archiver
// of the tree must at least do), through the calls the writer uses.
// Prints two numbers: the seconds the work took inside the process (Wine's start-up
// left out), and the processor seconds (user and kernel) the process spent on it.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "archive/ZipFunctions.h"
#include "framework/Handles.h"

namespace {

double CpuSeconds() {
    FILETIME created, exited, kernel, user;
    GetProcessTimes(GetCurrentProcess(), &created, &exited, &kernel, &user);
    const auto seconds = [](const FILETIME& t) {
        return ((static_cast<unsigned long long>(t.dwHighDateTime) << 32) | t.dwLowDateTime) / 1e7;
    };
    return seconds(kernel) + seconds(user);
}

bool WalkAndRead(const std::string& folder, std::vector<char>& buffer) {
    WIN32_FIND_DATAA item;
    ScopedFind listing(FindFirstFileA((folder + "\\*").c_str(), &item));
    if (!listing.valid()) return false;
    bool ok = true;
    do {
        if (item.cFileName[0] == '.') continue;
        const std::string path = folder + "\\" + item.cFileName;
        if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            ok = WalkAndRead(path, buffer) && ok;
            continue;
        }
        ScopedHandle file(CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                      FILE_ATTRIBUTE_NORMAL, nullptr));
        if (!file.valid()) {
            ok = false;
            continue;
        }
        DWORD read = 0;
        while (ReadFile(file.get(), buffer.data(), static_cast<DWORD>(buffer.size()), &read, nullptr) && read > 0) {
        }
    } while (FindNextFileA(listing.get(), &item));
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    const bool walk = argc == 3 && strcmp(argv[1], "--walk") == 0;
    if (argc != 2 && !walk) return 2;
    std::vector<char> buffer(256 * 1024);
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    const double cpuStart = CpuSeconds();
    QueryPerformanceCounter(&start);
    const bool done = walk ? WalkAndRead(argv[2], buffer) : zip_folder(argv[1], false, nullptr);
    QueryPerformanceCounter(&end);
    printf("%.4f %.4f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart,
           CpuSeconds() - cpuStart);
    return done ? 0 : 1;
}
