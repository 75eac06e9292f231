/*
 * Implements the application object and its message loop. The constructor registers the one object
 * that the Afx functions read. WinMain calls InitInstance, then Run and ExitInstance. Run hands
 * dialog keyboard messages to PreTranslateDialogMessage.
 */
#include "framework/App.h"

#include "framework/Dialog.h"

namespace {
CWinApp* g_app = nullptr;

std::wstring ModuleBaseName(HMODULE module) {
    const std::wstring path = ModuleFileName(module);
    // Example: "C:\dl\setup.exe" gives "setup"; a path with no separator has npos + 1 == 0 and is
    // kept whole, and a name whose only dot is its first character, such as ".cfg", keeps the dot.
    std::wstring name = path.substr(path.find_last_of(L"\\/") + 1);
    size_t dot = name.find_last_of(L'.');
    return dot == std::wstring::npos || dot == 0 ? name : name.substr(0, dot);
}
}  // namespace

CWinApp::CWinApp()
    : m_hInstance(ThisModule()), m_nCmdShow(SW_SHOWNORMAL), m_pMainWnd(nullptr), m_nExitCode(0),
      m_strAppName(ModuleBaseName(ThisModule())) {
    g_app = this;
}

CWinApp::~CWinApp() {
    // Only the registered object clears the pointer, so destroying another instance leaves g_app
    // alone.
    if (g_app == this) g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }
int CWinApp::ExitInstance() { return m_nExitCode; }

int CWinApp::Run() {
    MSG message{};
    for (;;) {
        BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0) {
            m_nExitCode = static_cast<int>(message.wParam);
            break;
        }
        // GetMessageW returns -1 on error; the loop then ends with m_nExitCode unchanged.
        if (got == -1) break;
        if (PreTranslateDialogMessage(&message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return m_nExitCode;
}

int CWinApp::WinMain(HINSTANCE instance, int showCommand) {
    m_hInstance = instance;
    m_nCmdShow = showCommand;
    if (!InitInstance()) {
        if (m_pMainWnd && m_pMainWnd->m_hWnd) m_pMainWnd->DestroyWindow();
        return ExitInstance();
    }
    Run();
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }
CWnd* AfxGetMainWnd() { return g_app ? g_app->m_pMainWnd : nullptr; }
HINSTANCE AfxGetInstanceHandle() { return g_app ? g_app->m_hInstance : ThisModule(); }

int AfxMessageBox(HWND owner, const wchar_t* text, UINT type) {
    const wchar_t* caption = g_app ? g_app->m_strAppName.c_str() : nullptr;
    return MessageBoxW(owner, text, caption, type);
}

BOOL PreTranslateDialogMessage(MSG* message) {
    if (!message->hwnd) return FALSE;
    HWND root = GetAncestor(message->hwnd, GA_ROOT);
    if (!root || !CDialog::IsOurDialog(root)) return FALSE;
    return IsDialogMessageW(root, message);
}
