// CWinApp: the one application object of a program. Its wWinMain is
//
//   CMyApp theApp;
//   int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int show) {
//       return theApp.WinMain(instance, show);
//   }
//
// WinMain runs InitInstance; when that returns FALSE (a dialog-based program whose
// modal dialog has closed) the program ends with ExitInstance's result, otherwise
// the message loop runs until the main window is destroyed or WM_QUIT arrives.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"
#include "framework/Module.h"
#include "framework/Wnd.h"

class CWinApp : NonCopyable {
public:
    CWinApp();
    virtual ~CWinApp();

    virtual BOOL InitInstance();
    // The program's exit status: m_nExitCode unless overridden.
    virtual int ExitInstance();
    // The message loop; keyboard navigation of modeless dialogs included.
    virtual int Run();

    int WinMain(HINSTANCE instance, int showCommand);

    HINSTANCE m_hInstance;
    int m_nCmdShow;
    CWnd* m_pMainWnd;  // its destruction ends a running message loop
    int m_nExitCode;   // set by Run from WM_QUIT, or by the program
    // The caption of message boxes that give none: the module's file name without
    // its extension (a library's own name when the object lives in a library).
    std::wstring m_strAppName;
};

// An application object with nothing more; programs may derive from either.
class CWinAppEx : public CWinApp {};

CWinApp* AfxGetApp();
CWnd* AfxGetMainWnd();
HINSTANCE AfxGetInstanceHandle();
// A system message box owned by owner (may be null) with the application's name as
// its caption; returns the button pressed. Any thread may call it.
int AfxMessageBox(HWND owner, const wchar_t* text, UINT type = MB_OK);
// Hands a message to the modeless dialog it belongs to (Tab, Enter, Escape).
// Programs with their own message loop call this before translating.
BOOL PreTranslateDialogMessage(MSG* message);
