// The guard that keeps two setups, or a setup and the running product, apart.
#pragma once

// Why the guard refused.
enum SingleInstanceResult {
    kSingleInstanceOk = 0,
    kAnotherSetupRunning,  // Vantrel_Tarnwick_RunOnce exists
    kProductRunning,       // "OnlyRun" exists: the product or its uninstaller runs
};

// Creates Vantrel_Tarnwick_RunOnce (not owned) and keeps it until the guard is released;
// false when it existed already (another setup runs). All that silent mode takes: two
// setups share the temporary files, while the product may well be running the update.
bool TakeSetupGuard();

// Creates Vantrel_Tarnwick_RunOnce (not owned), then "OnlyRun" (owned), in that order,
// so that a second setup is always told about the first. The handles are kept until
// ReleaseSingleInstanceGuard or the end of the process; a mutex that already existed
// is not kept.
SingleInstanceResult TakeSingleInstanceGuard();

// Gives up what TakeSingleInstanceGuard kept, so that both mutexes are gone when no
// other process holds them: a product started now must not find setup still "running".
// Call it on the thread that took the guard; without a guard it does nothing.
void ReleaseSingleInstanceGuard();

#include <string>

#include "engine/Runtime.h"

// The guard with its refusals told: hands report "安装程序已经运行！" (string 212) or the
// product name followed by "正在运行中，请退出后重试安装！" and ends the process with
// status 0. Returns only when setup may go on. Callable once per process.
void CheckSingleInstance(const std::wstring& productName, const FailureReport& report);
