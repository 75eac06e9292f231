// The uninstaller's one window and the state of one run: confirmation, running check,
// the paced removal and the finish page.
#pragma once

#include <atomic>
#include <string>

#include "framework/Dialog.h"
#include "framework/Handles.h"
#include "skin/BmpBtn.h"
#include "uninstall/UninstallMessages.h"
#include "uninstall/UninstallPainter.h"

class CTarnwickUnInstallerDlg : public CDialog {
public:
    explicit CTarnwickUnInstallerDlg(CWnd* pParent = nullptr);
    ~CTarnwickUnInstallerDlg() override;

    // Thread procedures; the argument is the dialog. Both return 0.
    static unsigned __stdcall ProgressThread(void* dialog);
    static unsigned __stdcall RemovalThread(void* dialog);

    // The product's links but the uninstall link, which RemoveUninstallLink takes once
    // the removal is complete: until then it is how the user runs the removal again.
    void RemoveShortcuts();
    void RemoveUninstallLink();
    // The client rectangle, or the one remembered at set-up while minimised.
    RECT GetLayoutRect() const;
    void ShowRemovingPage();
    void ShowFinishPage();
    void UpdatePageButtons();
    // "完成": deletes the program file after the process has ended, unless the
    // removal left files behind, in which case the file stays for the next run.
    void DeleteSelfAndExit();

    std::wstring m_strTitle;
    std::wstring m_strProductName;
    std::wstring m_strInstallDir;      // ends in "\"
    std::atomic<int> m_nPage;          // 1 removing, 2 finished
    std::atomic<int> m_nProgress;      // 0..100
    std::atomic<bool> m_bRemoved;      // the removal thread's last write
    std::atomic<bool> m_bIncomplete;   // written before m_bRemoved: files stayed
    std::wstring m_strGroup;           // removal thread: the Start-menu group it cleans
    RECT m_rcLayout;                   // client rectangle at set-up

protected:
    BOOL OnInitDialog() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // Starts one of the two threads; the handle stays empty on failure.
    virtual void StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread);
    // Shortcuts, then everything inside the install folder but the running program.
    virtual void RemoveProduct();

    // What ProgressThread does with the dialog.
    void Pace();

private:
    void CreateButtons();
    void PlaceWideButton(CBmpBtn& button, int page);
    BOOL PaintBackground(HDC target);
    void PaintMinimised();
    // The finish page, for a removal that could not run.
    void FinishIncomplete();

    HICON m_hIcon;
    ScopedFont m_fontBold;
    CBmpBtn m_btnMin;
    CBmpBtn m_btnClose;
    CBmpBtn m_btnCancel;
    CBmpBtn m_btnFinish;
    UninstallArt m_art;
};

// The uninstaller's skinned message box: kinds 0-2, IDOK for "确定", IDCANCEL otherwise.
int ShowUninstallMessage(int kind, const std::wstring& text, CWnd* parent);
int ShowUninstallMessage(const UninstallMessage& message, CWnd* parent);
