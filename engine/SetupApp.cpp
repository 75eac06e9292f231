#include "engine/SetupApp.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "engine/CommandLine.h"
#include "engine/SingleInstance.h"
#include "engine/TarnwickInstallerDlg.h"
#include "framework/Module.h"

namespace {

// comctl32 is no known DLL: take it from the side-by-side assembly when the manifest
// binds one (a load by bare name is then resolved there alone), else by full path from
// the system folder. It stays loaded, as the classes it registers need it.
bool InitCommonControlClasses(DWORD classes) {
    HMODULE module = LoadBoundSystemLibrary(L"comctl32.dll");
    if (!module) return false;
    typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")));
    if (!init) return false;
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = classes;
    return init(&icc) != FALSE;
}

}  // namespace

BOOL CTarnwickInstallerApp::InitInstance() {
    InitCommonControlClasses(ICC_WIN95_CLASSES);
    CWinAppEx::InitInstance();

    if (HasSilentSwitch(GetCommandLineW())) {
        // Overlapping installs make one of them fail half way: the second goes at once,
        // before its install state creates anything.
        if (TakeSingleInstanceGuard() != kSingleInstanceOk) {
            OutputDebugStringA("***another setup or the product is running");
            std::exit(-1);
        }
        // Never destroyed: the process ends right after the install.
        auto* state = new CTarnwickInstallerDlg(nullptr);
        state->m_bSilent = true;
        std::exit(state->RunSilentInstall() ? 0 : -1);
    }

    // The interactive wizard is not built yet: end without installing anything.
    return FALSE;
}

CTarnwickInstallerApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    // setup.exe usually runs from a download folder full of other files.
    RestrictLibrarySearch();
    return theApp.WinMain(instance, showCommand);
}
