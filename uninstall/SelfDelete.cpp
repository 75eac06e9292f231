#include "uninstall/SelfDelete.h"

#include <windows.h>
#include <shlobj.h>

#include <cwchar>
#include <string>

#include "framework/Handles.h"
#include "winutil/ShellStart.h"

namespace {

// The interpreter runs before our process has quite gone, or another process still
// maps the file: the delete is tried again about once a second while the file exists.
const wchar_t kRetryHead[] = L"/c for /l %i in (1,1,10) do (if exist \"";
const wchar_t kRetryMiddle[] = L"\" (del /f \"";
const wchar_t kRetryTail[] = L"\" & ping -n 2 127.0.0.1)) > nul";
// The single try, for a path too long to be written twice.
const wchar_t kOnceHead[] = L"/c del /f \"";
const wchar_t kOnceTail[] = L"\" > nul";

bool CopyWhole(const std::wstring& command, wchar_t* buffer, size_t size) {
    if (command.size() + 1 > size) return false;
    wmemcpy(buffer, command.c_str(), command.size() + 1);
    return true;
}

}  // namespace

bool FormatSelfDeleteParameters(const wchar_t* shortPath, wchar_t* buffer, size_t size) {
    if (!buffer || size == 0) return false;
    buffer[0] = L'\0';
    if (!shortPath || !*shortPath) return false;
    const std::wstring path = shortPath;
    // cmd expands %NAME% even inside quotes, and no escape holds on its command line:
    // such a path could name another file.
    if (path.find(L'%') != std::wstring::npos) return false;
    return CopyWhole(kRetryHead + path + kRetryMiddle + path + kRetryTail, buffer, size) ||
           CopyWhole(kOnceHead + path + kOnceTail, buffer, size);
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
