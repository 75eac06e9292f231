/*
 * Runs one uninstall. It shows a confirmation, checks that no other process holds the running
 * marker, checks that the program sits in setup's install folder, and checks that this folder is
 * no link; each check can end the dialog before anything is removed. Only then is the window
 * skinned and a pacing thread started, which starts the removal thread and walks the progress bar
 * while the removal works. The three threads share the atomic page, progress, removed and
 * incomplete fields: the removal thread writes incomplete and then removed, the pacing thread
 * turns the page to 2, and painting reads a snapshot of all of them. The finish button then either
 * leaves the program for another run or hands it to the self-deleting command.
 */
#include "uninstall/TarnwickUnInstallerDlg.h"

#include <windows.h>
#include <process.h>

#include "framework/Module.h"
#include "resources/uninstall/uninstall_ids.h"
#include "skin/MessageDialog.h"
#include "skin/SkinDraw.h"
#include "uninstall/Removal.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/UninstallMessages.h"
#include "winutil/FileUtil.h"
#include "winutil/Product.h"
#include "winutil/SetupFolders.h"

namespace {

const int kWindowWidth = 550;
const int kWindowHeight = 385;
const int kStepMs = 200;
// Each paced step takes 200 ms, and on its own the bar climbs only to 93, so it reaches that limit
// after about 18.6 seconds and then waits for the removal.
const int kPacedLimit = 93;

// Drops trailing backslashes but never goes below three characters, so a drive root keeps its
// separator: "C:\App\\" becomes "C:\App", while "C:\" stays as it is.
std::wstring WithoutTrailingSeparators(std::wstring path) {
    while (path.size() > 3 && path.back() == L'\\') path.pop_back();
    return path;
}

// The running program's name without its folder; it is empty when the module path cannot be read
// or fills all 1024 characters, since the path may then be cut.
std::wstring OwnFileName() {
    wchar_t path[1024] = {};
    const DWORD length = GetModuleFileNameW(nullptr, path, 1024);
    if (length == 0 || length >= 1024) return std::wstring();
    const std::wstring full(path, length);
    return full.substr(full.rfind(L'\\') + 1);
}

// Another process holds the running marker: Kestrane, setup or another uninstaller.
// The handle of a new marker is kept until the process ends.
bool RunningMarkerTaken() {
    HANDLE marker = CreateMutexW(nullptr, TRUE, kRunningMutexName);
    const DWORD error = GetLastError();
    if (marker && error != ERROR_ALREADY_EXISTS) return false;
    // Without a handle the marker exists all the same, held under other rights.
    if (!marker && error != ERROR_ACCESS_DENIED) return false;
    // A handle opened to another process's marker is closed; only a newly created marker is kept.
    if (marker) CloseHandle(marker);
    return true;
}

}  // namespace

int ShowUninstallMessage(int kind, const std::wstring& text, CWnd* parent) {
    return ShowMessageDialog(kind, text, parent, kUninstallMessageStyle);
}

int ShowUninstallMessage(const UninstallMessage& message, CWnd* parent) {
    return ShowUninstallMessage(message.kind, message.text, parent);
}

CTarnwickUnInstallerDlg::CTarnwickUnInstallerDlg(CWnd* pParent)
    : CDialog(IDD_UNINSTALL_DIALOG, pParent),
      m_strTitle(std::wstring(kProductName) + L"卸载向导"),
      m_strProductName(kProductName),
      m_strInstallDir(ProgramFolder()),
      m_nPage(1),
      m_nProgress(0),
      m_bRemoved(false),
      m_bIncomplete(false),
      m_rcLayout{},
      m_hIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_UNINSTALL_WINDOW))) {}

CTarnwickUnInstallerDlg::~CTarnwickUnInstallerDlg() = default;

BOOL CTarnwickUnInstallerDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    ModifyStyle(0, WS_MINIMIZEBOX);
    SetWindowPos(nullptr, 0, 0, kWindowWidth, kWindowHeight, SWP_NOMOVE | SWP_NOZORDER);
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);
    CenterWindow(GetDesktopWindow());

    // Any answer but IDOK, closing the box included, ends the dialog with nothing done.
    if (ShowUninstallMessage(ConfirmationMessage(m_strProductName), this) != IDOK) {
        EndDialog(0);
        return TRUE;
    }
    // A marker created here is held for the rest of the process, so setup or a second uninstaller
    // started meanwhile finds it taken.
    if (RunningMarkerTaken()) {
        ShowUninstallMessage(RunningMessage(m_strProductName), this);
        ExitProcess(0);
    }
    // Whatever folder holds this file would be emptied: only the one setup installs to.
    std::wstring installFolder;
    if (!GetInstallFolder(installFolder) || !IsSameFolder(m_strInstallDir, installFolder)) {
        ShowUninstallMessage(ForeignFolderMessage(m_strProductName), this);
        EndDialog(0);
        return TRUE;
    }
    // A junction or link in the folder's place: emptying it would empty its target.
    if (InstallFolderIsLinked(m_strInstallDir)) {
        ShowUninstallMessage(LinkedFolderMessage(m_strProductName), this);
        EndDialog(0);
        return TRUE;
    }

    MakeLayered(m_hWnd);
    m_fontBold.reset(CreateFontW(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"宋体"));
    m_art.Load(AfxGetResourceHandle());
    GetClientRect(&m_rcLayout);
    CreateButtons();
    SetWindowText(m_strTitle);
    ShowRemovingPage();
    UpdatePageButtons();
    RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW);

    ScopedHandle pacing;
    StartThread(&CTarnwickUnInstallerDlg::ProgressThread, pacing);
    // Without a pacing thread there is no removal thread either, so the finish page shows the
    // incomplete text with nothing removed.
    if (!pacing.valid()) FinishIncomplete();
    return TRUE;
}

void CTarnwickUnInstallerDlg::CreateButtons() {
    RECT client{};
    GetClientRect(&client);
    const LONG r = client.right, t = client.top;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    // Two 22-pixel square buttons in the top-right corner; the painter draws its divider bitmaps
    // at width-54 and width-28, just left of each button.
    m_btnMin.Create(L"", style, RECT{r - 51, t + 2, r - 29, t + 24}, this, IDC_UNINSTALL_MIN);
    m_btnMin.SetBitmaps(IDB_UNINSTALL_MIN, IDB_UNINSTALL_MIN_HOVER, IDB_UNINSTALL_MIN, 0, 0);
    m_btnClose.Create(L"", style, RECT{r - 25, t + 2, r - 3, t + 24}, this, IDC_UNINSTALL_CLOSE);
    m_btnClose.SetBitmaps(IDB_UNINSTALL_CLOSE, IDB_UNINSTALL_CLOSE_HOVER, IDB_UNINSTALL_CLOSE, 0, 0);
    m_btnCancel.Create(L"取消", style, RECT{0, 0, 0, 0}, this, IDC_UNINSTALL_CANCEL);
    m_btnCancel.SetBitmaps(IDB_UNINSTALL_BUTTON, IDB_UNINSTALL_BUTTON_HOVER, IDB_UNINSTALL_BUTTON, 0, 0);
    m_btnFinish.Create(L"完成", style, RECT{0, 0, 0, 0}, this, IDC_UNINSTALL_FINISH);
    m_btnFinish.SetBitmaps(IDB_UNINSTALL_BUTTON, IDB_UNINSTALL_BUTTON_HOVER, IDB_UNINSTALL_BUTTON, 0, 0);
}

RECT CTarnwickUnInstallerDlg::GetLayoutRect() const {
    RECT client{};
    GetClientRect(&client);
    return IsRectEmpty(&client) ? m_rcLayout : client;
}

void CTarnwickUnInstallerDlg::PlaceWideButton(CBmpBtn& button, int page) {
    // The removal may end while the window is minimised, its client rectangle empty.
    const RECT client = GetLayoutRect();
    // A 60 by 21 button placed 30 pixels from the right and 8 from the bottom: a right edge of 534
    // puts it at x 444 to 504.
    if (button.m_hWnd) button.MoveWindow(client.right - 90, client.bottom - 29, 60, 21, TRUE);
    m_nPage = page;
    if (m_hWnd) {
        // Only the body between the 30-pixel title strip and the 35-pixel button strip is
        // repainted; this also runs on the pacing thread when the finish page comes.
        RECT body{client.left, client.top + 30, client.right, client.bottom - 35};
        InvalidateRect(&body, TRUE);
    }
}

void CTarnwickUnInstallerDlg::ShowRemovingPage() { PlaceWideButton(m_btnCancel, 1); }

void CTarnwickUnInstallerDlg::ShowFinishPage() { PlaceWideButton(m_btnFinish, 2); }

void CTarnwickUnInstallerDlg::UpdatePageButtons() {
    const int page = m_nPage;
    if (page != 1 && page != 2) return;
    if (m_btnCancel.m_hWnd) m_btnCancel.ShowWindow(page == 1 ? SW_SHOW : SW_HIDE);
    if (m_btnFinish.m_hWnd) m_btnFinish.ShowWindow(page == 2 ? SW_SHOW : SW_HIDE);
}

void CTarnwickUnInstallerDlg::StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread) {
    // The dialog itself is the thread's argument; when _beginthreadex fails it returns 0, which
    // leaves the handle empty.
    thread.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, this, 0, nullptr)));
}

unsigned __stdcall CTarnwickUnInstallerDlg::ProgressThread(void* dialog) {
    if (dialog) static_cast<CTarnwickUnInstallerDlg*>(dialog)->Pace();
    return 0;
}

unsigned __stdcall CTarnwickUnInstallerDlg::RemovalThread(void* dialog) {
    if (!dialog) return 0;
    auto* self = static_cast<CTarnwickUnInstallerDlg*>(dialog);
    self->RemoveProduct();
    // Set only after RemoveProduct has written m_bIncomplete, so the pacing thread, which ends on
    // this flag, finds the final value when it shows the finish page.
    self->m_bRemoved = true;
    return 0;
}

void CTarnwickUnInstallerDlg::Pace() {
    ScopedHandle removal;
    StartThread(&CTarnwickUnInstallerDlg::RemovalThread, removal);
    if (!removal.valid()) {
        FinishIncomplete();
        return;
    }
    auto invalidateBand = [this] {
        if (m_hWnd) InvalidateRect(&kProgressBand, TRUE);
    };
    // The loop ends only through the removed branch, because the steps stop at 93. If the removal
    // ends at 40, the next check sets 100 and waits one more step so the full bar shows before the
    // page changes. If it is still running at 93, each pass only waits 200 ms.
    while (m_nProgress < 100) {
        if (m_nProgress < kPacedLimit) {
            ++m_nProgress;
            invalidateBand();
            Sleep(kStepMs);
        }
        if (m_bRemoved) {
            m_nProgress = 100;
            invalidateBand();
            Sleep(kStepMs);
            break;
        }
        if (m_nProgress >= kPacedLimit) Sleep(kStepMs);
    }
    removal.reset();  // not waited for: the flag was its last write
    ShowFinishPage();
    UpdatePageButtons();
}

void CTarnwickUnInstallerDlg::FinishIncomplete() {
    m_bIncomplete = true;
    ShowFinishPage();
    UpdatePageButtons();
}

void CTarnwickUnInstallerDlg::RemoveShortcuts() {
    // The returned group is kept for RemoveUninstallLink, which runs later on this same thread.
    m_strGroup = RemoveProductShortcutsButUninstaller(m_strProductName);
}

void CTarnwickUnInstallerDlg::RemoveUninstallLink() { ::RemoveUninstallLink(m_strGroup, m_strProductName); }

void CTarnwickUnInstallerDlg::RemoveProduct() {
    RemoveShortcuts();
    const std::wstring folder = WithoutTrailingSeparators(m_strInstallDir);
    const std::wstring ownName = OwnFileName();
    {
        // The running program stays until "完成": open without delete sharing, its file
        // cannot go with the rest of the folder on any system.
        ScopedHandle keep(CreateFileW((folder + L"\\" + ownName).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        // With false only the folder's content goes; the folder itself stays, holding at least
        // this program.
        DeleteDirectory(folder.c_str(), false);
    }
    // What a setup cut short left beside the install folder: only folders it marked.
    bool leftovers = false;
    // A folder that fails marks leftovers but does not stop the others from going.
    for (const SetupFolder& found : FindSetupFolders(folder))
        if (!RemoveSetupFolder(found.path)) leftovers = true;
    // The removal counts as complete only when every marked setup folder went and nothing but the
    // program itself stays in the install folder.
    m_bIncomplete = leftovers || !FolderHoldsOnly(folder, ownName);
    // Last: the page of an incomplete removal asks the user to run it again.
    if (!m_bIncomplete) RemoveUninstallLink();
}

void CTarnwickUnInstallerDlg::DeleteSelfAndExit() {
    // Running the program again is how the user finishes an incomplete removal.
    if (m_bIncomplete) ExitProcess(0);
    // If this call returns, the click ends with the window still open.
    StartSelfDeletionAndExit();
}

BOOL CTarnwickUnInstallerDlg::PaintBackground(HDC target) {
    RECT client{};
    GetClientRect(&client);
    return PaintBufferedBackground(target, client, [this, &client](HDC dc) {
        // Each shared field is read once, so a picture drawn while the threads write uses a single
        // value of each.
        const UninstallView view{m_strTitle, m_strProductName, m_nPage, m_nProgress, m_bIncomplete,
                                 m_fontBold.get()};
        PaintUninstallWindow(dc, client.right, m_art, view);
    });
}

void CTarnwickUnInstallerDlg::PaintMinimised() {
    PaintDC paint(m_hWnd);
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.get()), 0);
    RECT client{};
    GetClientRect(&client);
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(paint.get(), x, y, m_hIcon);
}

LRESULT CTarnwickUnInstallerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_PAINT:
        if (IsIconic(m_hWnd)) {
            PaintMinimised();
            return 0;
        }
        break;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_ERASEBKGND:
        return PaintBackground(reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST:
        return HTCAPTION;  // the whole surface drags the window
    case WM_COMMAND:
        if (HIWORD(wParam) != BN_CLICKED) break;
        switch (LOWORD(wParam)) {
        case IDC_UNINSTALL_MIN:
            ShowWindow(SW_MINIMIZE);
            return 0;
        case IDC_UNINSTALL_CLOSE:
            OnCancel();
            return 0;
        case IDC_UNINSTALL_CANCEL:
            // Both close buttons end the dialog the same way; nothing here stops the pacing or
            // removal thread.
            UpdateData(TRUE);
            OnCancel();
            return 0;
        case IDC_UNINSTALL_FINISH:
            DeleteSelfAndExit();
            return 0;
        }
        break;
    }
    return CDialog::WindowProc(message, wParam, lParam);
}
