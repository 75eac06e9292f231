/*
 * Binds a C++ object to a window handle in one of two ways. For dialogs CDialog recognises, the
 * object pointer lives in DWLP_USER. Any other window gets a window property holding the pointer,
 * and its window procedure is replaced by SubclassProc. SubclassProc finds the object per message
 * and calls the virtual WindowProc, while m_pfnSuper keeps the original procedure for
 * DefWindowProc and for Detach to restore. On WM_NCDESTROY the object is detached, the
 * application's main-window bookkeeping runs, and then PostNcDestroy. The destructor destroys only
 * windows CreateEx made. Parents pass WM_DRAWITEM and WM_CTLCOLOR* to the control's object through
 * ReflectToChild.
 */
#include "framework/Wnd.h"

#include "framework/App.h"
#include "framework/Dialog.h"

namespace {
// The property name under which subclassed windows carry their object. SubclassWindow, FromHandle,
// SubclassProc and Detach all use it.
const wchar_t kObjectProperty[] = L"Kestrane.CWnd";
}

CWnd::CWnd() : m_hWnd(nullptr), m_pfnSuper(nullptr), m_bCreated(false) {}

CWnd::~CWnd() {
    // Detaching before DestroyWindow sends WM_DESTROY and WM_NCDESTROY to the original procedure
    // rather than to virtual methods of an object being destroyed. Subclassed windows that
    // CreateEx did not make are left alive.
    if (!m_hWnd) return;
    HWND hwnd = m_hWnd;
    bool created = m_bCreated;
    Detach();
    if (created) ::DestroyWindow(hwnd);
}

// Forgets the window without destroying it; no message reaches this object afterwards.
void CWnd::Detach() {
    // The original procedure goes back first, so later messages bypass SubclassProc entirely.
    // After that the property is no longer needed.
    if (m_pfnSuper) {
        SetWindowLongPtrW(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
        RemovePropW(m_hWnd, kObjectProperty);
        m_pfnSuper = nullptr;
    } else if (CDialog::IsOurDialog(m_hWnd)) {
        // Clearing DWLP_USER makes FromHandle return null for the dialog from now on.
        SetWindowLongPtrW(m_hWnd, DWLP_USER, 0);
    }
    m_hWnd = nullptr;
    m_bCreated = false;
}

CWnd* CWnd::FromHandle(HWND hwnd) {
    if (!hwnd) return nullptr;
    // Dialogs are checked first because their pointer is in DWLP_USER, not in the property.
    if (CDialog::IsOurDialog(hwnd)) return reinterpret_cast<CWnd*>(GetWindowLongPtrW(hwnd, DWLP_USER));
    return static_cast<CWnd*>(GetPropW(hwnd, kObjectProperty));
}

BOOL CWnd::CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                    const RECT& rect, CWnd* parent, UINT id) {
    // One object owns at most one window; a second CreateEx fails.
    if (m_hWnd) return FALSE;
    HWND parentHwnd = parent ? parent->m_hWnd : nullptr;
    // Child windows take their id where top-level windows take a menu.
    HMENU menuOrId = (style & WS_CHILD) ? reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)) : nullptr;
    HWND hwnd = CreateWindowExW(exStyle, className, text ? text : L"", style, rect.left, rect.top,
                                rect.right - rect.left, rect.bottom - rect.top, parentHwnd, menuOrId,
                                ThisModule(), nullptr);
    if (!hwnd) return FALSE;
    // A window that cannot be subclassed is destroyed at once. m_bCreated is set only after
    // success, so the destructor never destroys a window this object does not hold.
    if (!SubclassWindow(hwnd)) {
        ::DestroyWindow(hwnd);
        return FALSE;
    }
    m_bCreated = true;
    return TRUE;
}

BOOL CWnd::SubclassWindow(HWND hwnd) {
    // This fails when the object is already attached, the handle is null, or the window already
    // has an object, so a window never gets two.
    if (m_hWnd || !hwnd || FromHandle(hwnd)) return FALSE;
    // The property is set before the procedure is replaced, so SubclassProc can find the object on
    // the very first message. PreSubclassWindow runs with m_hWnd set but before any message is
    // routed here.
    if (!SetPropW(hwnd, kObjectProperty, this)) return FALSE;
    m_hWnd = hwnd;
    PreSubclassWindow();
    m_pfnSuper = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrW(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::SubclassProc)));
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent) {
    // GetDlgItem gives null for an unknown id, and SubclassWindow then fails.
    return parent && SubclassWindow(::GetDlgItem(parent->m_hWnd, static_cast<int>(id)));
}

HWND CWnd::UnsubclassWindow() {
    HWND hwnd = m_hWnd;
    // Only subclassed windows are detached; a dialog's object stays bound. The handle is returned
    // either way.
    if (m_pfnSuper) Detach();
    return hwnd;
}

BOOL CWnd::DestroyWindow() { return m_hWnd ? ::DestroyWindow(m_hWnd) : FALSE; }

LRESULT CALLBACK CWnd::SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
    CWnd* wnd = static_cast<CWnd*>(GetPropW(hwnd, kObjectProperty));
    // With no property, for example after Detach while another subclass still chains here, the
    // message gets default handling.
    if (!wnd) return ::DefWindowProcW(hwnd, message, wParam, lParam);
    LRESULT result = wnd->WindowProc(message, wParam, lParam);
    // WM_NCDESTROY is the window's last message, and the handle check skips objects already
    // detached or attached elsewhere. PostNcDestroy comes last because it may delete the object;
    // nothing touches wnd after it.
    if (message == WM_NCDESTROY && wnd->m_hWnd == hwnd) {
        wnd->Detach();
        wnd->OnWindowGone(false);
        wnd->PostNcDestroy();
    }
    return result;
}

void CWnd::OnWindowGone(bool modalLoopEnds) {
    CWinApp* app = AfxGetApp();
    // Only the application's main window clears m_pMainWnd, and for a non-modal one it also ends
    // the message loop.
    if (app && app->m_pMainWnd == this) {
        app->m_pMainWnd = nullptr;
        // A modal main window ends with its own loop; a leftover WM_QUIT would
        // close the next message box the program shows.
        if (!modalLoopEnds) PostQuitMessage(0);
    }
}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    LRESULT result = 0;
    // A reflected message the child's object handles is answered with its result, and the rest get
    // default handling.
    if (ReflectToChild(message, wParam, lParam, &result)) return result;
    return DefWindowProc(message, wParam, lParam);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    // Subclassed windows go to their original procedure. Windows with no saved procedure, such as
    // dialogs, go to DefWindowProcW.
    if (m_pfnSuper) return CallWindowProcW(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcW(m_hWnd, message, wParam, lParam);
}

void CWnd::PreSubclassWindow() {}
void CWnd::PostNcDestroy() {}

BOOL CWnd::OnChildNotify(UINT, WPARAM, LPARAM, LRESULT*) { return FALSE; }

BOOL CWnd::ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
    HWND child = nullptr;
    switch (message) {
    case WM_DRAWITEM:
        child = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam)->hwndItem;
        break;
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        // For WM_CTLCOLOR* the lParam is the control's handle.
        child = reinterpret_cast<HWND>(lParam);
        break;
    default:
        return FALSE;
    }
    CWnd* wnd = FromHandle(child);
    // Controls without an object of their own are left to default handling.
    if (!wnd) return FALSE;
    return wnd->OnChildNotify(message, wParam, lParam, result);
}

BOOL CWnd::MoveWindow(int x, int y, int width, int height, BOOL repaint) {
    return ::MoveWindow(m_hWnd, x, y, width, height, repaint);
}

BOOL CWnd::MoveWindow(const RECT& rect, BOOL repaint) {
    return ::MoveWindow(m_hWnd, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, repaint);
}

BOOL CWnd::SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags) {
    return ::SetWindowPos(m_hWnd, insertAfter, x, y, cx, cy, flags);
}

BOOL CWnd::ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
BOOL CWnd::IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
BOOL CWnd::EnableWindow(BOOL enable) { return ::EnableWindow(m_hWnd, enable); }
BOOL CWnd::IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
void CWnd::SetWindowText(const wchar_t* text) { ::SetWindowTextW(m_hWnd, text ? text : L""); }

std::wstring CWnd::GetWindowText() const {
    int length = ::GetWindowTextLengthW(m_hWnd);
    // A length of zero, meaning no text or failure, returns empty without reading.
    if (length <= 0) return std::wstring();
    // One extra slot holds the terminator. The length may overstate the text, so the result is cut
    // to what was copied: length 5 gives a buffer of 6, copied 5, and the string is resized to 5.
    std::wstring text(static_cast<size_t>(length) + 1, L'\0');
    int copied = ::GetWindowTextW(m_hWnd, &text[0], length + 1);
    text.resize(copied > 0 ? static_cast<size_t>(copied) : 0);
    return text;
}

void CWnd::GetClientRect(RECT* rect) const {
    // On failure the rectangle is emptied, so callers see a zero size rather than stale values.
    if (!::GetClientRect(m_hWnd, rect)) SetRectEmpty(rect);
}

void CWnd::GetWindowRect(RECT* rect) const {
    if (!::GetWindowRect(m_hWnd, rect)) SetRectEmpty(rect);
}

void CWnd::ScreenToClient(POINT* point) const { ::ScreenToClient(m_hWnd, point); }
void CWnd::ClientToScreen(POINT* point) const { ::ClientToScreen(m_hWnd, point); }
void CWnd::Invalidate(BOOL erase) { ::InvalidateRect(m_hWnd, nullptr, erase); }
void CWnd::InvalidateRect(const RECT* rect, BOOL erase) { ::InvalidateRect(m_hWnd, rect, erase); }
void CWnd::UpdateWindow() { ::UpdateWindow(m_hWnd); }
// Without a TIMERPROC the timer posts WM_TIMER to this window, where WindowProc receives it.
UINT_PTR CWnd::SetTimer(UINT_PTR id, UINT elapseMs) { return ::SetTimer(m_hWnd, id, elapseMs, nullptr); }
BOOL CWnd::KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

void CWnd::SetFont(HFONT font, BOOL redraw) {
    ::SendMessageW(m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), redraw);
}

HFONT CWnd::GetFont() const { return reinterpret_cast<HFONT>(::SendMessageW(m_hWnd, WM_GETFONT, 0, 0)); }
HWND CWnd::GetDlgItem(int id) const { return ::GetDlgItem(m_hWnd, id); }
int CWnd::GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
HWND CWnd::GetParent() const { return ::GetParent(m_hWnd); }
HWND CWnd::SetFocus() { return ::SetFocus(m_hWnd); }
DWORD CWnd::GetStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_STYLE)); }
DWORD CWnd::GetExStyle() const { return static_cast<DWORD>(GetWindowLongPtrW(m_hWnd, GWL_EXSTYLE)); }

static BOOL ChangeStyle(HWND hwnd, int index, DWORD remove, DWORD add, UINT swpFlags) {
    DWORD style = static_cast<DWORD>(GetWindowLongPtrW(hwnd, index));
    // For example, style 0x30 with remove 0x10 and add 0x40 gives 0x60. An unchanged style returns
    // FALSE without writing or repositioning.
    DWORD changed = (style & ~remove) | add;
    if (changed == style) return FALSE;
    SetWindowLongPtrW(hwnd, index, static_cast<LONG_PTR>(changed));
    // With size, position and Z order fixed, SetWindowPos only applies the caller's flags, such as
    // SWP_FRAMECHANGED, so the new style takes effect. A value of zero skips it.
    if (swpFlags)
        ::SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                       SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | swpFlags);
    return TRUE;
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT swpFlags) {
    return ChangeStyle(m_hWnd, GWL_STYLE, remove, add, swpFlags);
}

BOOL CWnd::ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags) {
    return ChangeStyle(m_hWnd, GWL_EXSTYLE, remove, add, swpFlags);
}

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::SendMessageW(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const {
    return ::PostMessageW(m_hWnd, message, wParam, lParam);
}

HICON CWnd::SetIcon(HICON icon, BOOL big) {
    return reinterpret_cast<HICON>(::SendMessageW(m_hWnd, WM_SETICON, big ? ICON_BIG : ICON_SMALL,
                                                  reinterpret_cast<LPARAM>(icon)));
}

int CWnd::SetWindowRgn(HRGN region, BOOL redraw) { return ::SetWindowRgn(m_hWnd, region, redraw); }

void CWnd::CenterWindow(HWND over) {
    RECT area{};
    // The window is centred on the given window's rectangle. Otherwise it uses the work area,
    // which leaves out the taskbar, and as a last resort the desktop's rectangle.
    if (over) {
        ::GetWindowRect(over, &area);
    } else if (!SystemParametersInfoW(SPI_GETWORKAREA, 0, &area, 0)) {
        ::GetWindowRect(GetDesktopWindow(), &area);
    }
    RECT rect{};
    GetWindowRect(&rect);
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    // For example, an area 1920 wide and a window 800 wide give x = 560. A window larger than the
    // area gets a negative offset and overhangs both sides equally.
    int x = area.left + (area.right - area.left - width) / 2;
    int y = area.top + (area.bottom - area.top - height) / 2;
    ::SetWindowPos(m_hWnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}
