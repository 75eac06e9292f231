// zip_folder_timer FOLDER: zips FOLDER into FOLDER.zip with zip_folder and prints the
// seconds the call took inside the process (Wine's start-up left out).
#include <windows.h>

#include <cstdio>

#include "archive/ZipFunctions.h"

int main(int argc, char** argv) {
    if (argc != 2) return 2;
    LARGE_INTEGER frequency, start, end;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&start);
    const bool done = zip_folder(argv[1], false, nullptr);
    QueryPerformanceCounter(&end);
    printf("%.4f\n", static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    return done ? 0 : 1;
}
