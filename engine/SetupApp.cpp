#include "engine/SetupApp.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "engine/CommandLine.h"
#include "engine/SingleInstance.h"
#include "engine/TarnwickInstallerDlg.h"
#include "framework/Module.h"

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
