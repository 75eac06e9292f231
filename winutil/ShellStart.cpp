/*
 * Fills a SHELLEXECUTEINFOW from the arguments, runs ShellExecuteExW and, on success, gives
 * process whatever process handle the shell returned.
 */
#include "winutil/ShellStart.h"

#include <shellapi.h>

bool ShellStart(const std::wstring& file, const wchar_t* verb, const wchar_t* parameters,
                int show, ULONG mask, ScopedHandle& process) {
    SHELLEXECUTEINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = mask;
    info.lpVerb = verb;
    info.lpFile = file.c_str();
    info.lpParameters = parameters;
    info.nShow = show;
    if (!ShellExecuteExW(&info)) return false;
    // info starts zeroed, so hProcess stays null unless the mask asked for a handle. On failure
    // process keeps its old handle.
    process.reset(info.hProcess);
    return true;
}
