// The skinned message box: kinds 0 notice, 1 error, 2 question.
#pragma once

#include <string>

#include "framework/Dialog.h"
#include "skin/BmpBtn.h"

enum MessageKind { kMessageNotice = 0, kMessageError = 1, kMessageQuestion = 2 };

// What differs between the programs that show the dialog: resource ids, the
// commands of the answer buttons and their captions.
struct MessageDialogStyle {
    UINT background;         // stretched over the window, key colour left out
    UINT closeNormal;        // close button, normal and pressed
    UINT closeHover;
    UINT buttonNormal;       // answer buttons, normal and pressed
    UINT buttonHover;
    UINT icons[3];           // per kind: notice, error, question
    UINT firstCommand;       // ends with 1
    UINT secondCommand;      // ends with 2
    const wchar_t* okCaption;      // the one button of kinds 0 and 1
    const wchar_t* firstCaption;   // kind 2
    const wchar_t* secondCaption;  // kind 2
};

// The setup program's dialog (bitmaps 200-207, commands 1011/1012, "是"/"否").
extern const MessageDialogStyle kSetupMessageStyle;
// The uninstaller's dialog (bitmaps 149-158, commands 1021/1022, "确定"/"取消").
extern const MessageDialogStyle kUninstallMessageStyle;

class CMyMsgDlg : public CDialog {
public:
    CMyMsgDlg(int kind, const std::wstring& text, CWnd* parent,
              const MessageDialogStyle& style = kSetupMessageStyle);
    ~CMyMsgDlg() override;

    static const int kWidth = 286;
    static const int kHeight = 148;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    void SetRoundRegion();
    BOOL PaintBackground(HDC target);
    void Paint(HDC dc);

    int m_nKind;
    std::wstring m_strText;
    std::wstring m_strTitle;
    CBmpBtn m_btnClose;
    CBmpBtn m_btnFirst;
    CBmpBtn m_btnSecond;
    ScopedFont m_fontBold;
    const MessageDialogStyle& m_style;
    ScopedBitmap m_bmpBackground;
    ScopedBitmap m_bmpIcon;
};

// Shows the dialog modally from this module's resources and returns 1 (first
// button, Enter) or 2 (second button, close button, Escape). A null parent
// makes it modal to the application's main window, if there is one.
int ShowMessageDialog(int kind, const std::wstring& text, CWnd* parent = nullptr,
                      const MessageDialogStyle& style = kSetupMessageStyle);
