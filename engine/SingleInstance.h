// The guard that keeps two setups, or a setup and the running product, apart.
#pragma once

// Why the guard refused.
enum SingleInstanceResult {
    kSingleInstanceOk = 0,
    kAnotherSetupRunning,  // Vantrel_Tarnwick_RunOnce exists
    kProductRunning,       // "OnlyRun" exists: the product or its uninstaller runs
};

// Creates Vantrel_Tarnwick_RunOnce (not owned), then "OnlyRun" (owned), in that order,
// so that a second setup is always told about the first. The handles are kept until
// the process ends; a mutex that already existed is not kept.
SingleInstanceResult TakeSingleInstanceGuard();
