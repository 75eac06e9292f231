#include "uninstall/UnInstallerApp.h"

#include <windows.h>
#include <commctrl.h>

#include "framework/Module.h"
#include "uninstall/TarnwickUnInstallerDlg.h"

BOOL CTarnwickUnInstallerApp::InitInstance() {
    InitCommonControlClasses(ICC_WIN95_CLASSES);
    CWinAppEx::InitInstance();
    // Never deleted: when the dialog ends during the removal, the pacing and removal
    // threads still use it until the process ends with them.
    auto* dialog = new CTarnwickUnInstallerDlg(nullptr);
    m_pMainWnd = dialog;
    dialog->DoModal();
    m_pMainWnd = nullptr;
    return FALSE;
}

CTarnwickUnInstallerApp theApp;

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    // uninstall.exe runs from the install folder, where the payload's own DLLs lie.
    RestrictLibrarySearch();
    return theApp.WinMain(instance, showCommand);
}
