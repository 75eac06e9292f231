#include "engine/SingleInstance.h"

#include <windows.h>

#include <cstdlib>

#include "framework/Module.h"
#include "resources/setup/setup_ids.h"
#include "winutil/Product.h"

namespace {

const wchar_t kSetupMutexName[] = L"Vantrel_Tarnwick_RunOnce";

// False when the mutex existed already; a new one stays open for the process's life.
bool CreateFirst(const wchar_t* name, bool owned) {
    HANDLE mutex = CreateMutexW(nullptr, owned ? TRUE : FALSE, name);
    if (mutex && GetLastError() != ERROR_ALREADY_EXISTS) return true;
    if (mutex) CloseHandle(mutex);
    return false;
}

}  // namespace

bool TakeSetupGuard() { return CreateFirst(kSetupMutexName, false); }

SingleInstanceResult TakeSingleInstanceGuard() {
    if (!TakeSetupGuard()) return kAnotherSetupRunning;
    if (!CreateFirst(kRunningMutexName, true)) return kProductRunning;
    return kSingleInstanceOk;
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
