#include "wizard/SetupApp.h"

#include <windows.h>
#include <commctrl.h>

#include <cstdlib>

#include "engine/CommandLine.h"
#include "engine/SetupPlace.h"
#include "engine/SingleInstance.h"
#include "framework/Module.h"
#include "winutil/Product.h"
#include "wizard/TarnwickInstallerDlg.h"

BOOL CTarnwickInstallerApp::InitInstance() {
    // A product that starts its own update hands it the install folder (or a folder in
    // it) as working folder, which would keep that folder from being replaced. What
    // setup starts later inherits the new one.
    std::wstring installDir;
    GetInstallFolder(installDir);
    LeaveInstallFolder(installDir);

    InitCommonControlClasses(ICC_WIN95_CLASSES);
    CWinAppEx::InitInstance();

    if (HasSilentSwitch(GetCommandLineW())) {
        // Overlapping installs make one of them fail half way: the second goes at once,
        // before its install state creates anything. The product itself may run: it may
        // be what started this update, and the install waits for its files.
        if (!TakeSetupGuard()) {
            OutputDebugStringA("***another setup is running");
            std::exit(-1);
        }
        // Never destroyed: the process ends right after the install.
        auto* state = new CTarnwickInstallerDlg(nullptr);
        state->m_bSilent = true;
        std::exit(state->RunSilentInstall() ? 0 : -1);
    }

    // Not destroyed when the wizard closes: the pacing and install threads may still
    // use it until the process ends, right after this.
    auto* wizard = new CTarnwickInstallerDlg(nullptr);
    m_pMainWnd = wizard;
    wizard->DoModal();
    // The window is gone; the process ends once the install folder and its shortcuts
    // are whole, with the old install or the new one.
    wizard->RequestStop();
    wizard->WaitUntilSafeToEnd();
    if (wizard->m_bDone.load(std::memory_order_acquire) && wizard->m_bFailed.load(std::memory_order_acquire))
        m_nExitCode = -1;
    return FALSE;
}

CTarnwickInstallerApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    // setup.exe usually runs from a download folder full of other files.
    RestrictLibrarySearch();
    return theApp.WinMain(instance, showCommand);
}
