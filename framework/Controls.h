// Control classes over the system's BUTTON and STATIC window classes.
#pragma once

#include "framework/Wnd.h"

class CButton : public CWnd {
public:
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    int GetCheck() const;
    void SetCheck(int check);
    UINT GetState() const;

protected:
    // Owner-drawn buttons (BS_OWNERDRAW) draw themselves here; the parent hands
    // its WM_DRAWITEM for this button to this object.
    virtual void DrawItem(LPDRAWITEMSTRUCT drawItem);
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CStatic : public CWnd {
public:
    BOOL Create(const wchar_t* text, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    HBITMAP SetBitmap(HBITMAP bitmap);
    HICON SetIcon(HICON icon);
};
