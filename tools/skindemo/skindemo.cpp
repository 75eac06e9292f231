// Shows the skinned controls for a look under Xvfb or on Windows.
//   skindemo                      a window with a row of bitmap buttons and one
//                                 push button per message kind
//   skindemo message KIND TEXT    one message dialog; the exit status is its answer
#include <windows.h>
#include <shellapi.h>

#include <string>

#include "framework/App.h"
#include "framework/Dialog.h"
#include "resources/common/skin_ids.h"
#include "skin/BmpBtn.h"
#include "skin/MessageDialog.h"
#include "skindemo_ids.h"

namespace {

// Indexed by message kind 0 to 2, the range WindowProc accepts. The third text is long enough to
// run past two lines.
const wchar_t* const kSampleTexts[] = {
    L"安装程序已经运行！",
    L".net环境安装失败！请手动安装\n请从微软网站下载 .NET Framework 2.0 后再次运行安装程序。",
    L"您确定要取消本次安装？这是一段较长的文字，用来看到第二行的样子，超出两行的部分不再显示。",
};

class CGalleryDlg : public CDialog {
public:
    CGalleryDlg() : CDialog(IDD_GALLERY) {}

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        const DWORD style = WS_CHILD | WS_VISIBLE;
        struct Row {
            CBmpBtn& button;
            const wchar_t* caption;
            UINT normal, hover, disabled;
            bool enabled;
        } rows[] = {
            {m_btnOk, L"确定", IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, 0, true},
            {m_btnDisabledWithBitmap, L"安装", IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, IDB_MSG_BUTTON, false},
            {m_btnDisabledBare, L"取消", IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, 0, false},
            {m_btnClose, L"", IDB_MSG_CLOSE, IDB_MSG_CLOSE_HOVER, 0, true},
        };
        // Buttons are laid out left to right at y 120 with 16 pixels between them. Captioned ones
        // are 48 by 19 and the caption-less close button 37 by 18, so x runs 16, 80, 144, 208 and
        // IDs run 1201 to 1204.
        int x = 16;
        UINT id = 1201;
        for (Row& row : rows) {
            SIZE size = row.caption[0] ? SIZE{48, 19} : SIZE{37, 18};
            row.button.Create(row.caption, style, RECT{x, 120, x + size.cx, 120 + size.cy}, this, id++);
            // The two disabled buttons differ only in their fourth bitmap: one passes
            // IDB_MSG_BUTTON, the other 0.
            row.button.SetBitmaps(row.normal, row.hover, row.normal, row.disabled, 0);
            row.button.EnableWindow(row.enabled);
            x += size.cx + 16;
        }
        return TRUE;
    }

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
            // Clicks on IDC_SHOW_NOTICE and the two IDs after it map to kinds 0, 1 and 2. Any
            // other command falls through to the base handler.
            int kind = static_cast<int>(LOWORD(wParam)) - IDC_SHOW_NOTICE;
            if (kind >= 0 && kind <= 2) {
                int answer = ShowMessageDialog(kind, kSampleTexts[kind], this);
                // The dialog's answer is written into IDC_ANSWER, so each try can be read off the
                // gallery.
                SetDlgItemInt(m_hWnd, IDC_ANSWER, static_cast<UINT>(answer), FALSE);
                return 0;
            }
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }

private:
    CBmpBtn m_btnOk;
    CBmpBtn m_btnDisabledWithBitmap;
    CBmpBtn m_btnDisabledBare;
    CBmpBtn m_btnClose;
};

class CSkinDemoApp : public CWinAppEx {
public:
    BOOL InitInstance() override {
        int count = 0;
        LPWSTR* args = CommandLineToArgvW(GetCommandLineW(), &count);
        // Needs the program name plus three arguments. With fewer, or a first argument other than
        // message, the gallery opens instead. The kind goes through _wtoi, so non-numeric text
        // gives kind 0.
        if (args && count >= 4 && std::wstring(args[1]) == L"message") {
            m_nExitCode = ShowMessageDialog(_wtoi(args[2]), args[3]);
        } else {
            CGalleryDlg gallery;
            // m_pMainWnd points at a stack object that lives only for this block, while DoModal
            // runs.
            m_pMainWnd = &gallery;
            gallery.DoModal();
        }
        LocalFree(args);
        return FALSE;
    }
};

CSkinDemoApp theApp;

}  // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, LPWSTR, int showCommand) {
    return theApp.WinMain(instance, showCommand);
}
