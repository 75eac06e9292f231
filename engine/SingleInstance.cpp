/*
 * Builds a cross-process guard from named mutexes, where another process detects their existence
 * rather than their ownership. The handles stay in two globals until ReleaseSingleInstanceGuard.
 * CheckSingleInstance turns a refusal into a report and an exit.
 */
#include "engine/SingleInstance.h"

#include <windows.h>

#include <cstdlib>

#include "framework/Module.h"
#include "resources/setup/setup_ids.h"
#include "winutil/Product.h"

namespace {

const wchar_t kSetupMutexName[] = L"Vantrel_Tarnwick_RunOnce";

// The guard's mutexes while this process holds them.
HANDLE g_setupMutex = nullptr;
HANDLE g_runningMutex = nullptr;

// False when the mutex existed already; a new one stays open until the guard is
// released or the process ends.
bool CreateFirst(const wchar_t* name, bool owned, HANDLE& kept) {
    HANDLE mutex = CreateMutexW(nullptr, owned ? TRUE : FALSE, name);
    // CreateMutexW also succeeds on an existing mutex and sets ERROR_ALREADY_EXISTS; that handle
    // is closed so this process does not keep the other's mutex alive.
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) {
        kept = mutex;
        return true;
    }
    if (mutex) CloseHandle(mutex);
    return false;
}

}  // namespace

bool TakeSetupGuard() { return CreateFirst(kSetupMutexName, false, g_setupMutex); }

SingleInstanceResult TakeSingleInstanceGuard() {
    if (!TakeSetupGuard()) return kAnotherSetupRunning;
    // When this step fails, the setup mutex stays held, so no further setup starts while this one
    // reports and exits.
    if (!CreateFirst(kRunningMutexName, true, g_runningMutex)) return kProductRunning;
    return kSingleInstanceOk;
}

void ReleaseSingleInstanceGuard() {
    if (g_runningMutex) {
        ReleaseMutex(g_runningMutex);
        CloseHandle(g_runningMutex);
        g_runningMutex = nullptr;
    }
    if (g_setupMutex) {
        CloseHandle(g_setupMutex);
        g_setupMutex = nullptr;
    }
}

void CheckSingleInstance(const std::wstring& productName, const FailureReport& report) {
    switch (TakeSingleInstanceGuard()) {
    case kSingleInstanceOk:
        return;
    case kAnotherSetupRunning:
        report(AfxLoadString(IDS_SETUP_RUNNING));
        break;
    case kProductRunning:
        report(productName + L"正在运行中，请退出后重试安装！");
        break;
    }
    std::exit(0);
}
