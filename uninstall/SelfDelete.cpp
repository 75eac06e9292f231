#include "uninstall/SelfDelete.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "framework/Handles.h"
#include "winutil/ShellStart.h"

bool FormatSelfDeleteParameters(const wchar_t* shortPath, wchar_t* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    buffer[0] = L'\0';
    if (!shortPath || !*shortPath) return false;
    const std::wstring command = std::wstring(L"/c del \"") + shortPath + L"\" > nul";
    if (command.size() + 1 > size) return false;
    wmemcpy(buffer, command.c_str(), command.size() + 1);
    return true;
}

void StartSelfDeletionAndExit() {
    wchar_t path[MAX_PATH] = {};
    wchar_t shortPath[MAX_PATH] = {};
    wchar_t comspec[MAX_PATH] = {};
    const DWORD pathLength = GetModuleFileNameW(nullptr, path, MAX_PATH);
    if (pathLength == 0 || pathLength >= MAX_PATH) return;
    const DWORD shortLength = GetShortPathNameW(path, shortPath, MAX_PATH);
    if (shortLength == 0 || shortLength >= MAX_PATH) return;
    const DWORD comspecLength = GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH);
    if (comspecLength == 0 || comspecLength >= MAX_PATH) return;

    wchar_t parameters[MAX_PATH] = {};
    if (!FormatSelfDeleteParameters(shortPath, parameters, MAX_PATH)) ExitProcess(0);

    // Our process should be gone before the interpreter gets to run its command.
    SetPriorityClass(GetCurrentProcess(), REALTIME_PRIORITY_CLASS);
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    SHChangeNotify(SHCNE_DELETE, SHCNF_PATHW, shortPath, nullptr);
    ScopedHandle interpreter;
    if (ShellStart(comspec, L"Open", parameters, SW_HIDE, SEE_MASK_NOCLOSEPROCESS, interpreter) &&
        interpreter.valid())
        SetPriorityClass(interpreter.get(), IDLE_PRIORITY_CLASS);
    ExitProcess(0);
}
