// The setup wizard: one skinned, borderless 550x385 window with three pages (licence,
// installing, finished). It is the install state of this run as well (CInstallState),
// so the pages read the state's texts and flags directly.
#pragma once

#include <atomic>
#include <string>

#include "engine/InstallState.h"
#include "framework/Controls.h"
#include "framework/Handles.h"
#include "skin/BmpBtn.h"
#include "wizard/WizardPainter.h"

class CTarnwickInstallerDlg : public CInstallState {
public:
    explicit CTarnwickInstallerDlg(CWnd* pParent = nullptr);
    ~CTarnwickInstallerDlg() override;

    // Loads the rich-edit library that the licence box's class comes from, then runs
    // the window modally.
    INT_PTR DoModal() override;

    // The single-instance guard with its refusals shown in message boxes; ends the
    // process when another setup or the product runs.
    void CheckSingleInstance();
    // The client rectangle, or the one remembered at start-up while minimised.
    RECT GetLayoutRect() const;

    // Pages; each caller calls UpdatePageButtons right after.
    void ShowLicensePage();
    void ShowInstallingPage();
    void ShowFinishPage();
    void UpdatePageButtons();

    // Shows the installing page at once and starts ProgressThread; the finished page
    // reports a failed installation when the thread cannot be started.
    void StartInstall();
    // "完成" with the launch-now box ticked: gives up setup's mutexes, then starts the
    // launcher, so that the product does not find setup still running.
    void LaunchAfterSetup();
    // The pacing thread (argument: the wizard): starts InstallThread, paces the bar
    // and shows the finished page when the worker is done.
    static unsigned __stdcall ProgressThread(void* wizard);

    HICON m_hIcon;
    ScopedFont m_fontBold;
    CButton m_chkLaunch;  // 1010
    CButton m_chkAgree;   // 1013
    CBmpBtn m_btnMin;
    CBmpBtn m_btnClose;
    CBmpBtn m_btnCancel;
    CBmpBtn m_btnInstall;
    CBmpBtn m_btnFinish;
    std::atomic<int> m_nPage;  // written by the pacing thread on the last page change
    RECT m_rcLayout;

protected:
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    // Enter, Escape, Alt+F4: on the installing page they ask first, as "取消" does.
    void OnOK() override;
    void OnCancel() override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    // The runtime's installer failed: a skinned error box, shown by the install worker.
    void ShowRuntimeFailure(const std::wstring& text) override;
    // Starts the pacing or the install thread; the handle stays empty on failure.
    virtual void StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread);

private:
    void OnCommand(UINT id);
    // "您确定要取消本次安装？", the skinned question; true for "是".
    bool ConfirmCancel();
    bool InstallFailed() const;
    // No install could run: the finished page with the failure.
    void FinishFailed();
    WizardView CurrentView() const;
    void PaintPage(HDC dc);
    BOOL OnEraseBackground(HDC dc);
    LRESULT OnCheckBoxColour(HDC dc, HWND control);
    void OnPaint();
    void MoveControl(int id, const RECT& rect);

    WizardArt m_art;
};
