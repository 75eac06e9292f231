// CBmpBtn: an owner-drawn push button showing one bitmap per state, its caption
// centred over it, a hand cursor, and hover tracking by a 10 ms polling timer.
#pragma once

#include "framework/Controls.h"
#include "skin/SkinDraw.h"

class CBmpBtn : public CButton {
public:
    // Visual states; other code may compare with these values.
    enum State { kNormal = 16, kHover = 32, kPressed = 48, kDisabled = 64 };

    CBmpBtn();
    ~CBmpBtn() override;

    // style gets BS_OWNERDRAW added; rect is in parent client coordinates.
    BOOL Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    // Loads each non-zero bitmap id from the resource module. transparent 0 means none.
    void SetBitmaps(UINT normalId, UINT hoverId, UINT pressedId, UINT disabledId, COLORREF transparent);
    // The visual state above; CButton::GetState() is still the BM_GETSTATE flags.
    int GetVisualState() const { return m_nState; }

    void PaintButton();
    void DrawTransparent(HDC target, HBITMAP bitmap, const RECT& rect, COLORREF colour);

protected:
    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT drawItem) override;
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    static const UINT_PTR kHoverTimer = 1;
    static const UINT kHoverTimerMs = 10;

    void DrawCaption(HDC dc, RECT rect, UINT format, COLORREF colour);

    OffscreenBuffer m_dcBk;  // the pixels behind the button, taken at the first erase
    BOOL m_bFirstErase;
    int m_nState;
    ScopedBitmap m_bmpNormal;
    ScopedBitmap m_bmpHover;
    ScopedBitmap m_bmpPressed;
    ScopedBitmap m_bmpDisabled;
    BOOL m_bHover;
    HCURSOR m_hCursor;
    COLORREF m_crTransparent;
    COLORREF m_crFrame;
};
