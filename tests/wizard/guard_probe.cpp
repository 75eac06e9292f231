// Stands in for the product that "完成" starts: writes to the file named by the
// environment variable KESTRANE_GUARD_REPORT which of setup's mutexes exist as it
// starts, one line: "OnlyRun=held|free RunOnce=held|free".
#include <windows.h>

#include <cstdio>

namespace {

const char* Seen(const wchar_t* name) {
    HANDLE mutex = OpenMutexW(SYNCHRONIZE, FALSE, name);
    if (!mutex) return GetLastError() == ERROR_FILE_NOT_FOUND ? "free" : "held";
    CloseHandle(mutex);
    return "held";
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    const char* running = Seen(L"OnlyRun");
    const char* setup = Seen(L"Vantrel_Tarnwick_RunOnce");
    wchar_t report[MAX_PATH] = {};
    const DWORD length = GetEnvironmentVariableW(L"KESTRANE_GUARD_REPORT", report, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return 1;
    FILE* out = _wfopen(report, L"wb");
    if (!out) return 1;
    std::fprintf(out, "OnlyRun=%s RunOnce=%s", running, setup);
    std::fclose(out);
    return 0;
}
