// CDialog: a dialog made from a dialog template of the resource module, run
// modally (DoModal) or modeless (Create).
#pragma once

#include "framework/Wnd.h"

class CDialog;

// Passed to DoDataExchange: which way the data goes, and the dialog.
class CDataExchange {
public:
    CDataExchange(CDialog* dialog, BOOL saveAndValidate)
        : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog) {}
    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CDialog* m_pDlgWnd;
};

// Binds control nIDC of the dialog to a control object (once; later calls do nothing).
void DDX_Control(CDataExchange* pDX, int nIDC, CWnd& control);
// Moves a check box's state (BST_UNCHECKED, BST_CHECKED, ...) to or from an int.
void DDX_Check(CDataExchange* pDX, int nIDC, int& value);

class CDialog : public CWnd {
public:
    explicit CDialog(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    ~CDialog() override;

    // Runs the dialog modally; returns what EndDialog was given, or -1 when the
    // template could not be loaded. A null parent means the application's main window.
    virtual INT_PTR DoModal();
    // Creates the dialog modeless; its window lives on the caller's message loop.
    BOOL Create(UINT nIDTemplate, CWnd* pParentWnd = nullptr);
    // Modal: ends the loop with the result. Modeless: destroys the window.
    void EndDialog(int result);
    // Runs DoDataExchange; saveAndValidate TRUE reads the controls into the members.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);

    UINT GetTemplateId() const { return m_nIDTemplate; }
    bool IsModal() const { return m_bModal; }

    // TRUE for a window made by this module's CDialog (its object is in DWLP_USER).
    static bool IsOurDialog(HWND hwnd);

protected:
    // Binds controls; called by the base OnInitDialog and by UpdateData.
    virtual void DoDataExchange(CDataExchange* pDX);
    // Return TRUE to let the system give the focus to the first control.
    virtual BOOL OnInitDialog();
    virtual void OnOK();      // IDOK: UpdateData, then EndDialog(IDOK)
    virtual void OnCancel();  // IDCANCEL (Escape, Alt+F4, Close): EndDialog(IDCANCEL)

    // Handles WM_INITDIALOG, IDOK, IDCANCEL and the child reflections. A message
    // that reaches DefWindowProc goes to the system's default dialog handling.
    // Handlers return what the message's documentation says a window procedure returns.
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static INT_PTR CALLBACK DialogProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    HWND OwnerWindow() const;

    UINT m_nIDTemplate;
    CWnd* m_pParentWnd;
    bool m_bModal;
    bool* m_pHandled;  // cleared by DefWindowProc for the message being handled
    int m_nDepth;        // calls of WindowProc running for this dialog
    bool m_bEndPending;  // the window is gone; PostNcDestroy waits for the outermost call
};
