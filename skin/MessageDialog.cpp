/*
 * Builds and runs the skinned message box. OnInitDialog gives the window its fixed size,
 * colour-key layering and rounded outline, then creates the close button and one or two answer
 * buttons from the MessageDialogStyle. WM_ERASEBKGND does all the drawing: PaintBackground hands
 * Paint an off-screen buffer, and Paint draws the background, message lines, icon and title into
 * it. WindowProc turns button clicks into EndDialog results and makes a strip near the top
 * draggable. ShowMessageDialog switches to this module's resources, runs the dialog modally and
 * returns IDOK or IDCANCEL.
 */
#include "skin/MessageDialog.h"

#include "framework/Module.h"
#include "resources/common/skin_ids.h"
#include "skin/MessageLines.h"

// Fields follow MessageDialogStyle's order: okCaption labels the single button of kinds 0 and 1,
// and the last two captions label the question kind's buttons.
const MessageDialogStyle kSetupMessageStyle = {
    IDB_MSG_BACKGROUND,
    IDB_MSG_CLOSE,
    IDB_MSG_CLOSE_HOVER,
    IDB_MSG_BUTTON,
    IDB_MSG_BUTTON_HOVER,
    {IDB_MSG_ICON_NOTICE, IDB_MSG_ICON_ERROR, IDB_MSG_ICON_QUESTION},
    IDC_MSG_FIRST,
    IDC_MSG_SECOND,
    L"确定",
    L"是",
    L"否",
};

const MessageDialogStyle kUninstallMessageStyle = {
    IDB_UNINSTALL_MSG_BACKGROUND,
    IDB_UNINSTALL_MSG_CLOSE,
    IDB_UNINSTALL_MSG_CLOSE_HOVER,
    IDB_UNINSTALL_MSG_BUTTON,
    IDB_UNINSTALL_MSG_BUTTON_HOVER,
    {IDB_UNINSTALL_MSG_ICON_NOTICE, IDB_UNINSTALL_MSG_ICON_ERROR, IDB_UNINSTALL_MSG_ICON_QUESTION},
    IDC_UNINSTALL_MSG_FIRST,
    IDC_UNINSTALL_MSG_SECOND,
    L"确定",
    L"确定",
    L"取消",
};

// m_style is held by reference, so the style object must outlive the dialog; the two global styles
// do.
CMyMsgDlg::CMyMsgDlg(int kind, const std::wstring& text, CWnd* parent, const MessageDialogStyle& style)
    : CDialog(IDD_MESSAGE_DIALOG, parent), m_nKind(kind), m_strText(text), m_strTitle(L"提示"), m_style(style) {}

CMyMsgDlg::~CMyMsgDlg() = default;

void CMyMsgDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }

BOOL CMyMsgDlg::OnInitDialog() {
    CDialog::OnInitDialog();
    SetWindowText(m_strTitle);
    MakeLayered(m_hWnd);
    SetWindowPos(HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    // The size is set before SetRoundRegion and GetClientRect, because both read the window's
    // current size.
    SetWindowPos(nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE | SWP_NOZORDER);
    SetRoundRegion();
    m_fontBold.reset(CreateFontW(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"宋体"));

    HINSTANCE resources = AfxGetResourceHandle();
    m_bmpBackground.reset(LoadBitmapW(resources, MAKEINTRESOURCEW(m_style.background)));
    // Kinds outside 0..2 load no icon; DrawBitmapAt returns early on a null bitmap, so no icon is
    // drawn.
    if (m_nKind >= 0 && m_nKind <= 2)
        m_bmpIcon.reset(LoadBitmapW(resources, MAKEINTRESOURCEW(m_style.icons[m_nKind])));

    RECT client{};
    GetClientRect(&client);
    const LONG w = client.right, h = client.bottom;
    const DWORD style = WS_CHILD | WS_VISIBLE;
    // For a client width of 286, the close button spans x 242..279, which is 37 by 18 pixels near
    // the top-right corner.
    m_btnClose.Create(L"", style, RECT{w - 44, 1, w - 7, 19}, this, IDC_MSG_CLOSE);
    // Pressed reuses the normal bitmap. A disabled id of 0 is not loaded, and a transparent colour
    // of 0 means no key.
    m_btnClose.SetBitmaps(m_style.closeNormal, m_style.closeHover, m_style.closeNormal, 0, 0);

    // Answer buttons are 19 pixels high and end 7 pixels above the client bottom; each is 48
    // pixels wide.
    const LONG bottom = h - 7, top = bottom - 19;
    // The question kind puts the first button 5 pixels left of the second. The other kinds place a
    // single button where the second would be, and m_btnSecond is never created.
    if (m_nKind == kMessageQuestion) {
        m_btnFirst.Create(m_style.firstCaption, style, RECT{w - 111, top, w - 63, bottom}, this, m_style.firstCommand);
        m_btnSecond.Create(m_style.secondCaption, style, RECT{w - 58, top, w - 10, bottom}, this,
                           m_style.secondCommand);
        m_btnSecond.SetBitmaps(m_style.buttonNormal, m_style.buttonHover, m_style.buttonNormal, 0, 0);
    } else {
        m_btnFirst.Create(m_style.okCaption, style, RECT{w - 58, top, w - 10, bottom}, this, m_style.firstCommand);
    }
    m_btnFirst.SetBitmaps(m_style.buttonNormal, m_style.buttonHover, m_style.buttonNormal, 0, 0);

    // Returning FALSE tells the dialog manager that focus was already set here, so it leaves it on
    // the first button.
    m_btnFirst.SetFocus();
    // The whole screen, not the work area: the dialog sits in the middle of the display.
    CenterWindow(GetDesktopWindow());
    return FALSE;
}

void CMyMsgDlg::SetRoundRegion() {
    RECT window{};
    GetWindowRect(&window);
    const int w = window.right - window.left, h = window.bottom - window.top;
    // The band covers the top 41 rows and the body starts at row 30, so their union overlaps and
    // leaves no gap. The +1 is there because region rectangles exclude their right and bottom
    // edges.
    ScopedRegion band(CreateRoundRectRgn(0, 0, w + 1, 41, 10, 10));
    ScopedRegion body(CreateRoundRectRgn(0, 30, w + 1, h + 1, 12, 11));
    ScopedRegion shape(CreateRectRgn(0, 0, 0, 0));
    CombineRgn(shape.get(), band.get(), body.get(), RGN_OR);
    // The system owns the region once it is the window's.
    if (SetWindowRgn(shape.get(), TRUE)) shape.release();
}

// Later draws land on top of earlier ones: background first, then text, icon and title.
void CMyMsgDlg::Paint(HDC dc) {
    StretchBitmapKeyed(dc, m_bmpBackground.get(), POINT{0, 0}, m_hWnd);

    ScopedSelect font(dc, GetStockObject(DEFAULT_GUI_FONT));
    SetTextColor(dc, RGB(0, 0, 0));
    SetBkMode(dc, TRANSPARENT);
    const UINT format = DT_SINGLELINE | DT_LEFT | DT_VCENTER;
    // The split measures text with the DEFAULT_GUI_FONT selected just above. The text rectangles
    // run from x 60 to 280, the same 220 pixels as kMessageLineWidth.
    MessageLines lines = SplitMessageLines(dc, m_nKind, m_strText);
    // One line sits in rows 60..78. Two lines use rows 51..69 and 69..87, which share the same
    // middle at row 69.
    if (lines.count == 1) {
        RECT rect{60, 60, 280, 78};
        DrawTextW(dc, lines.first.c_str(), static_cast<int>(lines.first.size()), &rect, format);
    } else {
        RECT upper{60, 51, 280, 69}, lower{60, 69, 280, 87};
        DrawTextW(dc, lines.first.c_str(), static_cast<int>(lines.first.size()), &upper, format);
        DrawTextW(dc, lines.second.c_str(), static_cast<int>(lines.second.size()), &lower, format);
    }

    DrawBitmapAt(dc, m_bmpIcon.get(), POINT{16, 52});

    ScopedSelect bold(dc, m_fontBold.get());
    SetTextColor(dc, RGB(208, 208, 208));
    RECT title{10, 3, 60, 21};
    DrawTextW(dc, m_strTitle.c_str(), static_cast<int>(m_strTitle.size()), &title, format);
}

// PaintBufferedBackground always returns TRUE, so WM_ERASEBKGND reports the background as erased.
BOOL CMyMsgDlg::PaintBackground(HDC target) {
    RECT client{};
    GetClientRect(&client);
    return PaintBufferedBackground(target, client, [this](HDC dc) { Paint(dc); });
}

LRESULT CMyMsgDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        return PaintBackground(reinterpret_cast<HDC>(wParam));
    case WM_NCHITTEST: {
        RECT window{};
        GetWindowRect(&window);
        // HIWORD gives the screen y. The short cast keeps negative values from monitors above the
        // primary one.
        const int y = static_cast<short>(HIWORD(lParam));
        // Rows 5..25 of the window, at any x, act as a caption, so dragging there moves the
        // dialog.
        if (y >= window.top + 5 && y <= window.top + 25) return HTCAPTION;
        break;
    }
    case WM_COMMAND: {
        // Notifications other than clicks go to the default handling.
        if (HIWORD(wParam) != BN_CLICKED) break;
        const UINT command = LOWORD(wParam);
        if (command == m_style.firstCommand) {
            EndDialog(IDOK);
            return 0;
        }
        if (command == m_style.secondCommand || command == IDC_MSG_CLOSE) {
            EndDialog(IDCANCEL);
            return 0;
        }
        // Enter and Escape reach the dialog as IDOK and IDCANCEL and end it with the same result.
        if (command == IDOK || command == IDCANCEL) {
            EndDialog(command == IDOK ? IDOK : IDCANCEL);
            return 0;
        }
        break;
    }
    }
    return CDialog::WindowProc(message, wParam, lParam);
}

int ShowMessageDialog(int kind, const std::wstring& text, CWnd* parent, const MessageDialogStyle& style) {
    // OnInitDialog loads its bitmaps through AfxGetResourceHandle, so this scoped switch decides
    // which module supplies them.
    ScopedResourceHandle ownResources(ThisModule());
    CMyMsgDlg dialog(kind, text, parent, style);
    // A dialog that could not be shown counts as "no".
    return dialog.DoModal() == IDOK ? IDOK : IDCANCEL;
}
