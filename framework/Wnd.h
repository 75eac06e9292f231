// CWnd: the owner of one window handle. Its messages reach one virtual handler,
// WindowProc, whose default passes them on to the window's original procedure.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

class CWnd : NonCopyable {
public:
    CWnd();
    virtual ~CWnd();

    HWND m_hWnd;
    HWND GetSafeHwnd() const { return m_hWnd; }

    // The object of a window: of a dialog from its DWLP_USER, of a subclassed
    // control from the window property set when it was subclassed. Null for others.
    static CWnd* FromHandle(HWND hwnd);

    // Creates a child or pop-up window of a registered class (a system control
    // class such as L"BUTTON") and subclasses it. The window is destroyed with the object.
    BOOL CreateEx(DWORD exStyle, const wchar_t* className, const wchar_t* text, DWORD style,
                  const RECT& rect, CWnd* parent, UINT id);
    // Attaches this object to an existing window (a control made from a template).
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();
    BOOL DestroyWindow();

    BOOL MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE);
    BOOL MoveWindow(const RECT& rect, BOOL repaint = TRUE);
    BOOL SetWindowPos(HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
    BOOL ShowWindow(int command);
    BOOL IsWindowVisible() const;
    BOOL EnableWindow(BOOL enable = TRUE);
    BOOL IsWindowEnabled() const;
    void SetWindowText(const wchar_t* text);
    void SetWindowText(const std::wstring& text) { SetWindowText(text.c_str()); }
    std::wstring GetWindowText() const;
    void GetClientRect(RECT* rect) const;
    void GetWindowRect(RECT* rect) const;
    void ScreenToClient(POINT* point) const;
    void ClientToScreen(POINT* point) const;
    void Invalidate(BOOL erase = TRUE);
    void InvalidateRect(const RECT* rect, BOOL erase = TRUE);
    void UpdateWindow();
    UINT_PTR SetTimer(UINT_PTR id, UINT elapseMs);
    BOOL KillTimer(UINT_PTR id);
    void SetFont(HFONT font, BOOL redraw = TRUE);
    HFONT GetFont() const;
    HWND GetDlgItem(int id) const;
    int GetDlgCtrlID() const;
    HWND GetParent() const;
    HWND SetFocus();
    DWORD GetStyle() const;
    DWORD GetExStyle() const;
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT swpFlags = 0);
    BOOL ModifyStyleEx(DWORD remove, DWORD add, UINT swpFlags = 0);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    HICON SetIcon(HICON icon, BOOL big);
    int SetWindowRgn(HRGN region, BOOL redraw);
    // Centres the window on the desktop's work area (or on another window).
    void CenterWindow(HWND over = nullptr);

protected:
    // The one message handler: a plain switch in each class, ending with a call
    // of the base class's WindowProc for everything it does not handle itself.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // What the window does without this object: its original procedure.
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual void PreSubclassWindow();
    // Called after the last message of the window; the object may delete itself here.
    virtual void PostNcDestroy();
    // A message the parent received about this control (WM_DRAWITEM, WM_CTLCOLOR*).
    // Return TRUE with *result set when handled.
    virtual BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Parent side: hands WM_DRAWITEM and WM_CTLCOLOR* to the child's own object.
    static BOOL ReflectToChild(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    // Bookkeeping common to every window's end, run after its WM_NCDESTROY.
    void OnWindowGone(bool modalLoopEnds);

private:
    static LRESULT CALLBACK SubclassProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
    void Detach();

    WNDPROC m_pfnSuper;
    bool m_bCreated;  // made by CreateEx, so destroyed with the object

    friend class CDialog;
};
