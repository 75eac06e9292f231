// Benchmark host for bench/slideshow.sh: loads lib\Pixavon.dll, shows the slides, then
// switches by hand RUNS times (next, then back) and times each animation thread from
// its start to its end. Prints one line per run, then the minimum, median and maximum
// of the runs, whole and per step beyond the step's 20 ms wait.
#include <windows.h>
#include <tlhelp32.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "host.h"

namespace {

std::set<DWORD> Threads() {
    std::set<DWORD> ids;
    HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
    THREADENTRY32 entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
        if (entry.th32OwnerProcessID == GetCurrentProcessId()) ids.insert(entry.th32ThreadID);
    CloseHandle(snapshot);
    return ids;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    const int runs = argc > 1 ? _wtoi(argv[1]) : 10;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring dll(path);
    dll = dll.substr(0, dll.rfind(L'\\')) + L"\\lib\\Pixavon.dll";
    HMODULE library = LoadLibraryW(dll.c_str());
    if (!library) return 1;
    auto show = reinterpret_cast<int(__cdecl*)()>(reinterpret_cast<void*>(GetProcAddress(library, "showWindow")));
    show();
    const HWND window = FindSlideshow();
    if (!window) return 1;
    Pump(500);

    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    // What 18 waits of 20 ms take here without drawing anything: the floor of a step.
    std::vector<double> waits;
    for (int i = 0; i < 5; ++i) {
        LARGE_INTEGER start, end;
        QueryPerformanceCounter(&start);
        for (int step = 0; step < 18; ++step) Sleep(20);
        QueryPerformanceCounter(&end);
        waits.push_back(1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart);
    }
    std::sort(waits.begin(), waits.end());
    std::printf("18 waits of 20 ms alone: median %.1f ms (%.2f ms per wait beyond 20 ms)\n", waits[2],
                (waits[2] - 360.0) / 18.0);
    std::vector<double> times;
    for (int i = 0; i < runs; ++i) {
        const std::set<DWORD> before = Threads();
        LARGE_INTEGER start, end;
        SendMessageW(window, WM_COMMAND, i % 2 == 0 ? 5001 : 5000, 0);  // the thread starts here
        QueryPerformanceCounter(&start);
        HANDLE thread = nullptr;
        for (DWORD id : Threads())
            if (!before.count(id)) thread = OpenThread(SYNCHRONIZE, FALSE, id);
        if (!thread) return 2;
        while (MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, QS_ALLINPUT) != WAIT_OBJECT_0) Pump(0);
        QueryPerformanceCounter(&end);
        CloseHandle(thread);
        const double ms = 1000.0 * static_cast<double>(end.QuadPart - start.QuadPart) / frequency.QuadPart;
        times.push_back(ms);
        std::printf("run %d (%s): %.1f ms\n", i + 1, i % 2 == 0 ? "next" : "previous", ms);
        Pump(200);
    }
    std::sort(times.begin(), times.end());
    const double least = times.front(), median = times[times.size() / 2], most = times.back();
    // 18 steps of 20 ms waits; the last frame and the icons count with the steps.
    auto perStep = [](double ms) { return (ms - 360.0) / 18.0; };
    std::printf("animation (18 steps, 360 ms of waits): min %.1f, median %.1f, max %.1f ms\n", least, median, most);
    std::printf("per step beyond the 20 ms wait: min %.2f, median %.2f, max %.2f ms\n", perStep(least),
                perStep(median), perStep(most));
    PostMessageW(window, WM_COMMAND, 5002, 0);
    Pump(300);
    return 0;
}
