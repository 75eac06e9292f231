/*
 * Runs the setup wizard as one window that steps through three pages kept in m_nPage: 0 licence, 1
 * installing, 2 finished. Each Show*Page call places that page's controls and repaints the page
 * body, and UpdatePageButtons then shows or hides controls to match. Clicking install starts
 * ProgressThread, which starts InstallThread, paces m_nProgress until m_bDone is set, and then
 * switches to the finished page from its own thread. The flags m_bDone and m_bFailed are shared
 * with those threads. The whole client area is painted by PaintWizard during background erasing,
 * and the two check boxes get a copy of that painting behind them.
 */
#include "wizard/TarnwickInstallerDlg.h"

#include <process.h>
#include <richedit.h>

#include <cstdlib>

#include "engine/InstallSequence.h"
#include "engine/SingleInstance.h"
#include "framework/Module.h"
#include "resources/setup/setup_ids.h"
#include "skin/MessageDialog.h"
#include "skin/SkinDraw.h"
#include "wizard/ProgressPacing.h"

namespace {

// OnInitDialog sizes the window to this, and the painter's fixed coordinates, such as the bar's
// frame from x 25 to 512, fit inside it.
const int kWidth = 550;
const int kHeight = 385;
// The bar, its frame and a little around it: all a progress step repaints.
const RECT kBarRepaint{23, 313, 520, 330};

// The page body between the title band and the button band.
RECT PageBody(const RECT& layout) { return RECT{layout.left, layout.top + 30, layout.right, layout.bottom - 35}; }

// The pacing of the window: real time, repaints through the window thread.
class WindowPacing : public PacingHost {
public:
    explicit WindowPacing(HWND window) : m_window(window) {}
    void Sleep(unsigned ms) override { ::Sleep(ms); }
    // Only marks the bar's area as dirty, so the pacing thread never draws; the window thread
    // repaints it later, and the erase flag routes that through OnEraseBackground and the painter.
    void InvalidateBar() override { ::InvalidateRect(m_window, &kBarRepaint, TRUE); }

private:
    HWND m_window;
};

}  // namespace

// m_nPage starts on the licence page; m_rcLayout stays empty until OnInitDialog records the client
// rectangle.
CTarnwickInstallerDlg::CTarnwickInstallerDlg(CWnd* pParent)
    : CInstallState(pParent),
      m_hIcon(LoadIconW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDI_SETUP))),
      m_nPage(0),
      m_rcLayout{} {}

CTarnwickInstallerDlg::~CTarnwickInstallerDlg() = default;

INT_PTR CTarnwickInstallerDlg::DoModal() {
    // The licence box's class; the library stays loaded while its windows may exist.
    static HMODULE richEdit = LoadSystemLibrary(L"riched20.dll");
    (void)richEdit;
    return CInstallState::DoModal();
}

void CTarnwickInstallerDlg::DoDataExchange(CDataExchange* pDX) {
    CInstallState::DoDataExchange(pDX);
    // Only the two check boxes come from the dialog template; the bitmap buttons are created in
    // OnInitDialog instead.
    DDX_Control(pDX, IDC_WIZARD_LAUNCH, m_chkLaunch);
    DDX_Control(pDX, IDC_WIZARD_AGREE, m_chkAgree);
}

void CTarnwickInstallerDlg::CheckSingleInstance() {
    ::CheckSingleInstance(m_strProductName,
                          [this](const std::wstring& text) { ShowMessageDialog(kMessageNotice, text, this); });
}

BOOL CTarnwickInstallerDlg::OnInitDialog() {
    CInstallState::OnInitDialog();
    // Minimising from the task bar needs the style; there is no caption to show it.
    ModifyStyle(0, WS_MINIMIZEBOX);
    MoveWindow(0, 0, kWidth, kHeight);
    CenterWindow();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    CheckSingleInstance();

    MakeLayered(m_hWnd);
    m_fontBold.reset(CreateFontW(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"宋体"));
    m_art.Load(AfxGetResourceHandle());
    // Recorded once, right after the resize, so GetLayoutRect still has a rectangle while the
    // window is minimised.
    GetClientRect(&m_rcLayout);

    const LONG w = m_rcLayout.right;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    const RECT none{0, 0, 0, 0};
    // With a client width w of 550, minimise covers x 499..521 and close covers 525..547.
    m_btnMin.Create(L"", style, RECT{w - 51, 2, w - 29, 24}, this, IDC_WIZARD_MINIMISE);
    m_btnMin.SetBitmaps(IDB_MINIMISE, IDB_MINIMISE_HOVER, IDB_MINIMISE, 0, 0);
    m_btnClose.Create(L"", style, RECT{w - 25, 2, w - 3, 24}, this, IDC_WIZARD_CLOSE);
    m_btnClose.SetBitmaps(IDB_CLOSE, IDB_CLOSE_HOVER, IDB_CLOSE, 0, 0);
    // The text buttons start with zero size and stay invisible until a page function places them;
    // the finish button is placed only by ShowFinishPage.
    m_btnCancel.Create(L"取消", style, none, this, IDC_WIZARD_CANCEL);
    m_btnCancel.SetBitmaps(IDB_BUTTON, IDB_BUTTON_HOVER, IDB_BUTTON, 0, 0);
    m_btnInstall.Create(L"安装", style, none, this, IDC_WIZARD_INSTALL);
    m_btnInstall.SetBitmaps(IDB_BUTTON, IDB_BUTTON_HOVER, IDB_BUTTON, IDB_BUTTON, 0);
    m_btnFinish.Create(L"完成", style, none, this, IDC_WIZARD_FINISH);
    m_btnFinish.SetBitmaps(IDB_BUTTON, IDB_BUTTON_HOVER, IDB_BUTTON, 0, 0);

    m_chkLaunch.SetFont(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    m_chkLaunch.SetWindowText(L"立即启动" + m_strProductName);

    // The product name and agreement text used by the title and licence page below are available
    // only after this succeeds; on failure the process ends with exit code 0.
    if (!LoadInstallConf()) {
        ShowMessageDialog(kMessageError, AfxLoadString(IDS_DATA_FAILED), this);
        std::exit(0);
    }
    m_strTitle = m_strProductName + L"-安装向导";
    SetWindowText(m_strTitle);

    // The text is shown, never read back: the box is for reading only.
    ::SendMessageW(GetDlgItem(IDC_WIZARD_LICENCE), EM_SETREADONLY, TRUE, 0);
    ShowLicensePage();
    UpdatePageButtons();
    m_btnInstall.SetFocus();
    // FALSE tells the dialog manager that focus has already been set, so it keeps focus on the
    // install button.
    return FALSE;
}

RECT CTarnwickInstallerDlg::GetLayoutRect() const {
    RECT client{};
    GetClientRect(&client);
    // A minimised window reports an all-zero client rectangle, and laying out or painting against
    // that would collapse every control to nothing.
    if (client.left == 0 && client.top == 0 && client.right == 0 && client.bottom == 0) return m_rcLayout;
    return client;
}

void CTarnwickInstallerDlg::MoveControl(int id, const RECT& rect) {
    ::MoveWindow(GetDlgItem(id), rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, TRUE);
}

// For a 550x385 client, the licence box spans x 20..530 and y 75..315, cancel spans 460..520, and
// install spans 390..450, both at y 356..377.
void CTarnwickInstallerDlg::ShowLicensePage() {
    const RECT r = GetLayoutRect();
    const HWND licence = GetDlgItem(IDC_WIZARD_LICENCE);
    MoveControl(IDC_WIZARD_LICENCE, RECT{r.left + 20, r.top + 75, r.right - 20, r.bottom - 70});
    // Plain text: a licence that happens to start like RTF is still shown as written.
    ::SetWindowTextW(licence, L"");
    ::SendMessageW(licence, EM_SETTEXTMODE, TM_PLAINTEXT, 0);
    ::SetWindowTextW(licence, m_strAgreementText.c_str());
    MoveControl(IDC_WIZARD_AGREE, RECT{r.left + 20, r.bottom - 60, r.left + 220, r.bottom - 40});
    MoveControl(IDC_WIZARD_CANCEL, RECT{r.right - 90, r.bottom - 29, r.right - 30, r.bottom - 8});
    MoveControl(IDC_WIZARD_INSTALL, RECT{r.right - 160, r.bottom - 29, r.right - 100, r.bottom - 8});
    // Together with the unticked agree box, this means install can be used only after the agree
    // box is ticked again; OnCommand re-enables it.
    m_btnInstall.EnableWindow(FALSE);
    m_chkAgree.SetCheck(BST_UNCHECKED);
    m_nPage = 0;
    const RECT body = PageBody(r);
    InvalidateRect(&body, TRUE);
}

void CTarnwickInstallerDlg::ShowInstallingPage() {
    // Controls are left where they are; UpdatePageButtons hides them, and the painter draws the
    // status text and bar for page 1.
    m_nPage = 1;
    const RECT body = PageBody(GetLayoutRect());
    InvalidateRect(&body, TRUE);
}

// Called from ProgressThread or from FinishFailed, after the flags are set, so InstallFailed
// already gives the final result here.
void CTarnwickInstallerDlg::ShowFinishPage() {
    const RECT r = GetLayoutRect();
    MoveControl(IDC_WIZARD_LAUNCH, RECT{r.left + 25, r.top + 300, r.left + 555, r.top + 320});
    // After a failed installation nothing is offered to start.
    m_chkLaunch.SetCheck(InstallFailed() ? BST_UNCHECKED : BST_CHECKED);
    MoveControl(IDC_WIZARD_FINISH, RECT{r.right - 90, r.bottom - 29, r.right - 30, r.bottom - 8});
    m_nPage = 2;
    const RECT body = PageBody(r);
    if (m_hWnd) InvalidateRect(&body, TRUE);
}

void CTarnwickInstallerDlg::UpdatePageButtons() {
    // Each case changes only what differs from the previous page, so pages must be entered in the
    // order 0, 1, 2: page 2 relies on page 1 having already hidden install and the licence.
    auto show = [this](int id, bool visible) { ::ShowWindow(GetDlgItem(id), visible ? SW_SHOW : SW_HIDE); };
    switch (m_nPage) {
    case 0:
        show(IDC_WIZARD_CANCEL, true);
        show(IDC_WIZARD_INSTALL, true);
        show(IDC_WIZARD_LICENCE, true);
        show(IDC_WIZARD_AGREE, true);
        break;
    case 1:
        show(IDC_WIZARD_CANCEL, true);
        show(IDC_WIZARD_AGREE, false);
        show(IDC_WIZARD_INSTALL, false);
        show(IDC_WIZARD_LICENCE, false);
        break;
    case 2:
        show(IDC_WIZARD_FINISH, true);
        show(IDC_WIZARD_LAUNCH, !InstallFailed());
        show(IDC_WIZARD_CANCEL, false);
        show(IDC_WIZARD_AGREE, false);
        break;
    }
}

void CTarnwickInstallerDlg::StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread) {
    // _beginthreadex returns 0 on failure, which leaves the handle empty; the new thread receives
    // this wizard as its argument.
    thread.reset(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, procedure, this, 0, nullptr)));
}

void CTarnwickInstallerDlg::StartInstall() {
    // The installing page is on the screen before any work starts.
    if (m_hWnd) RedrawWindow(m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    // Closing this handle when it leaves scope does not stop the thread.
    ScopedHandle pacing;  // never waited for
    StartThread(&CTarnwickInstallerDlg::ProgressThread, pacing);
    if (!pacing.valid()) FinishFailed();
}

void CTarnwickInstallerDlg::FinishFailed() {
    // No worker was started: this thread is the flags' only writer.
    m_bFailed.store(true, std::memory_order_release);
    m_bDone.store(true, std::memory_order_release);
    ShowFinishPage();
    UpdatePageButtons();
}

void CTarnwickInstallerDlg::LaunchAfterSetup() {
    ReleaseSingleInstanceGuard();
    LaunchProduct();
}

// Runs apart from the window thread; it owns the switch to the finished page.
unsigned __stdcall CTarnwickInstallerDlg::ProgressThread(void* argument) {
    auto* wizard = static_cast<CTarnwickInstallerDlg*>(argument);
    if (!wizard) return 0;
    ScopedHandle worker;
    wizard->StartThread(InstallThread, worker);
    if (!worker.valid()) {
        // No worker, no install: the finished page says so instead of waiting forever.
        wizard->m_bFailed.store(true, std::memory_order_release);
        wizard->m_bDone.store(true, std::memory_order_release);
    }
    WindowPacing host(wizard->m_hWnd);
    RunProgressPacing(wizard->m_nProgress, wizard->m_bDone, host);
    worker.reset();  // the worker is not waited for: m_bDone is the only signal
    // Reached only after RunProgressPacing returns, so the finished page follows the pacing.
    wizard->ShowFinishPage();
    wizard->UpdatePageButtons();
    return 0;
}

bool CTarnwickInstallerDlg::InstallFailed() const {
    // Loads done first, to pair with the writers' release order; failed counts only once done is
    // set.
    return m_bDone.load(std::memory_order_acquire) && m_bFailed.load(std::memory_order_acquire);
}

bool CTarnwickInstallerDlg::ConfirmCancel() {
    // ShowMessageDialog returning 1 stands for "是".
    return ShowMessageDialog(kMessageQuestion, AfxLoadString(IDS_CANCEL_QUESTION), this) == 1;
}

void CTarnwickInstallerDlg::OnOK() {
    // Only on the installing page is the user asked first; on the licence and finished pages,
    // Enter and Escape end the wizard at once.
    if (m_nPage == 1 && !ConfirmCancel()) return;
    CInstallState::OnOK();
}

void CTarnwickInstallerDlg::OnCancel() {
    if (m_nPage == 1 && !ConfirmCancel()) return;
    CInstallState::OnCancel();
}

void CTarnwickInstallerDlg::OnCommand(UINT id) {
    switch (id) {
    case IDC_WIZARD_MINIMISE:
        ShowWindow(SW_MINIMIZE);
        break;
    case IDC_WIZARD_CLOSE:
        // The close button asks with a plain system message box, while "取消" uses the skinned
        // ConfirmCancel.
        if (m_nPage == 1 &&
            MessageBoxW(m_hWnd, L"您确定要退出安装？", L"安装向导", MB_YESNO | MB_ICONQUESTION) != IDYES)
            break;
        EndDialog(IDCANCEL);
        break;
    case IDC_WIZARD_CANCEL:
        if (m_nPage == 1 && !ConfirmCancel()) break;
        EndDialog(IDCANCEL);
        break;
    case IDC_WIZARD_INSTALL:
        // A click on a later page, or while the agree box is unticked, starts nothing, so at most
        // one install starts from page 0.
        if (m_nPage != 0 || !m_btnInstall.IsWindowEnabled()) break;
        ShowInstallingPage();
        UpdatePageButtons();
        StartInstall();
        break;
    case IDC_WIZARD_FINISH:
        if (m_nPage != 2) break;
        // The product is started only when the install succeeded and the box is ticked; the wizard
        // ends with IDOK either way.
        if (!InstallFailed() && m_chkLaunch.GetCheck() == BST_CHECKED) LaunchAfterSetup();
        EndDialog(IDOK);
        break;
    case IDC_WIZARD_AGREE:
        if (m_nPage == 0) m_btnInstall.EnableWindow(m_chkAgree.GetCheck() == BST_CHECKED);
        break;
    }
}

void CTarnwickInstallerDlg::ShowRuntimeFailure(const std::wstring& text) {
    // On the install worker: the box is modal to the wizard, and the worker goes on
    // once the user has closed it.
    ShowMessageDialog(kMessageError, text, this);
}

WizardView CTarnwickInstallerDlg::CurrentView() const {
    // A snapshot for a single paint, so the painter reads no shared flags partway through drawing.
    WizardView view;
    view.page = m_nPage;
    view.progress = m_nProgress.load(std::memory_order_acquire);
    view.failed = InstallFailed();
    view.title = m_strTitle;
    view.productName = m_strProductName;
    const CBmpBtn* buttons[2] = {&m_btnMin, &m_btnClose};
    for (int i = 0; i < 2; ++i) {
        RECT rect{};
        // A button without a window gives (0, 0), and the painter draws its separator 3 pixels to
        // the left of that point.
        if (buttons[i]->m_hWnd) {
            buttons[i]->GetWindowRect(&rect);
            MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        }
        view.titleButtons[i] = POINT{rect.left, rect.top};
    }
    return view;
}

void CTarnwickInstallerDlg::PaintPage(HDC dc) {
    PaintWizard(dc, GetLayoutRect(), CurrentView(), m_art, m_fontBold.get());
}

BOOL CTarnwickInstallerDlg::OnEraseBackground(HDC dc) {
    return PaintBufferedBackground(dc, GetLayoutRect(), [this](HDC buffer) { PaintPage(buffer); });
}

// The check box shows the page behind its caption: the part of the painted page under
// it goes into its device context first, and its own background is left out.
LRESULT CTarnwickInstallerDlg::OnCheckBoxColour(HDC dc, HWND control) {
    const RECT layout = GetLayoutRect();
    // For the agree box at client (20, 325), sized 200x20, the page is painted over white into a
    // client-sized buffer, and the 200x20 block at (20, 325) is copied to the box's origin.
    OffscreenBuffer page(dc, layout.right - layout.left, layout.bottom - layout.top);
    if (page.valid()) {
        const RECT whole{0, 0, page.width(), page.height()};
        FillRect(page.dc(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PaintPage(page.dc());
        RECT rect{};
        ::GetWindowRect(control, &rect);
        MapWindowPoints(nullptr, m_hWnd, reinterpret_cast<POINT*>(&rect), 2);
        BitBlt(dc, 0, 0, rect.right - rect.left, rect.bottom - rect.top, page.dc(), rect.left, rect.top, SRCCOPY);
    }
    SetBkMode(dc, TRANSPARENT);
    // The null brush stops the control from painting its own background over the copied page.
    return reinterpret_cast<LRESULT>(GetStockObject(NULL_BRUSH));
}

void CTarnwickInstallerDlg::OnPaint() {
    PaintDC paint(m_hWnd);
    // The icon's background is erased first, through the same message the system sends for a
    // minimised window.
    SendMessage(WM_ICONERASEBKGND, reinterpret_cast<WPARAM>(paint.get()));
    RECT client{};
    GetClientRect(&client);
    // The + 1 rounds an odd leftover up, which centres the icon.
    const int x = (client.right - GetSystemMetrics(SM_CXICON) + 1) / 2;
    const int y = (client.bottom - GetSystemMetrics(SM_CYICON) + 1) / 2;
    DrawIcon(paint.get(), x, y, m_hIcon);
}

LRESULT CTarnwickInstallerDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return OnEraseBackground(reinterpret_cast<HDC>(wParam));
    case WM_PAINT:
        // A visible window's painting is left to the base class; the page itself is drawn during
        // background erasing.
        if (!IsIconic(m_hWnd)) break;
        OnPaint();
        return 0;
    case WM_QUERYDRAGICON:
        return reinterpret_cast<LRESULT>(m_hIcon);
    case WM_NCHITTEST:
        // No caption bar: every free point of the window drags it.
        return HTCAPTION;
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN: {
        const HWND control = reinterpret_cast<HWND>(lParam);
        const int id = ::GetDlgCtrlID(control);
        if (id == IDC_WIZARD_LAUNCH || id == IDC_WIZARD_AGREE)
            return OnCheckBoxColour(reinterpret_cast<HDC>(wParam), control);
        break;
    }
    case WM_COMMAND:
        // IDOK and IDCANCEL fall through to the base class, which routes them to OnOK and OnCancel
        // with their confirmation.
        if (HIWORD(wParam) == BN_CLICKED && LOWORD(wParam) != IDOK && LOWORD(wParam) != IDCANCEL) {
            OnCommand(LOWORD(wParam));
            return 0;
        }
        break;
    }
    return CInstallState::WindowProc(message, wParam, lParam);
}
