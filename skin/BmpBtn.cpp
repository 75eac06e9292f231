/*
 * Owner-drawn button that paints up to four state bitmaps, loaded from the thread's resource
 * module, over a copy of the background captured at its first WM_ERASEBKGND. m_nState is set by
 * DrawItem from the system's item state, by WM_MOUSEMOVE for hover, and by a timer that polls the
 * cursor to notice when it leaves. PaintButton draws into an offscreen buffer and copies it to the
 * window in one blit, so it can be called at any time, not only during WM_PAINT. Buttons without
 * bitmaps fall back to plain text, with a frame while hovered or pressed.
 */
#include "skin/BmpBtn.h"

#include "framework/Module.h"
#include "resources/common/skin_ids.h"

namespace {

HCURSOR LoadHandCursor() {
    // The cursor is looked up when the button is constructed, so a ScopedResourceHandle active at
    // that moment decides which image supplies it.
    HCURSOR cursor = LoadCursorW(AfxGetResourceHandle(), MAKEINTRESOURCEW(IDC_HAND_POINTER));
    // A program without the resource still shows a hand rather than no pointer at all.
    return cursor ? cursor : LoadCursorW(nullptr, IDC_HAND);
}

HBITMAP LoadSkinBitmap(UINT id) {
    // An id of zero means no bitmap. A failed load also leaves null, and PaintButton then uses its
    // text-only fallback.
    return id ? LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id)) : nullptr;
}

}  // namespace

CBmpBtn::CBmpBtn()
    : m_bFirstErase(TRUE),
      m_nState(kNormal),
      m_bHover(FALSE),
      m_hCursor(LoadHandCursor()),
      m_crTransparent(0),
      m_crFrame(RGB(15, 107, 148)) {}

CBmpBtn::~CBmpBtn() = default;

BOOL CBmpBtn::Create(const wchar_t* caption, DWORD style, const RECT& rect, CWnd* parent, UINT id) {
    // BS_OWNERDRAW is always added, so the system draws nothing itself and asks for DrawItem
    // instead.
    return CButton::Create(caption, style | BS_OWNERDRAW, rect, parent, id);
}

// Zero ids keep whatever was loaded before. A transparent colour of 0 means "draw opaque", so
// black can never be the key colour.
void CBmpBtn::SetBitmaps(UINT normalId, UINT hoverId, UINT pressedId, UINT disabledId, COLORREF transparent) {
    m_crTransparent = transparent;
    if (normalId) m_bmpNormal.reset(LoadSkinBitmap(normalId));
    if (hoverId) m_bmpHover.reset(LoadSkinBitmap(hoverId));
    if (pressedId) m_bmpPressed.reset(LoadSkinBitmap(pressedId));
    if (disabledId) m_bmpDisabled.reset(LoadSkinBitmap(disabledId));
}

void CBmpBtn::PreSubclassWindow() { CButton::PreSubclassWindow(); }

void CBmpBtn::DrawItem(LPDRAWITEMSTRUCT drawItem) {
    // A focused button is pressed while selected and hovered while the mouse is over it; otherwise
    // it keeps its last state. Losing focus resets it to normal, and disabled overrides
    // everything.
    UINT itemState = drawItem->itemState;
    if (itemState & ODS_FOCUS) {
        if (itemState & ODS_SELECTED)
            m_nState = kPressed;
        else if (m_bHover)
            m_nState = kHover;
    } else {
        m_nState = kNormal;
    }
    if (itemState & ODS_DISABLED) m_nState = kDisabled;
    PaintButton();
}

void CBmpBtn::DrawCaption(HDC dc, RECT rect, UINT format, COLORREF colour) {
    std::wstring caption = GetWindowText();
    if (caption.empty()) return;
    SetTextColor(dc, colour);
    // DT_VCENTER only takes effect together with DT_SINGLELINE.
    DrawTextW(dc, caption.c_str(), static_cast<int>(caption.size()), &rect, format | DT_SINGLELINE | DT_VCENTER);
}

void CBmpBtn::PaintButton() {
    if (!m_hWnd) return;
    // GetDC rather than BeginPaint lets the button repaint itself from mouse and timer messages.
    WindowDC windowDC(m_hWnd);
    RECT client{};
    GetClientRect(&client);
    // The client origin is 0,0, so right and bottom are the width and height.
    OffscreenBuffer surface(windowDC.get(), client.right, client.bottom);
    if (!surface.valid()) return;
    HDC dc = surface.dc();
    // The captured background goes down first, so keyed-out pixels and the text-only fallback show
    // what lay behind the button.
    if (m_dcBk.valid()) BitBlt(dc, 0, 0, client.right, client.bottom, m_dcBk.dc(), 0, 0, SRCCOPY);

    SetBkMode(dc, TRANSPARENT);
    ScopedSelect font(dc, GetStockObject(DEFAULT_GUI_FONT));
    const COLORREF black = RGB(0, 0, 0);

    auto drawStateBitmap = [&](HBITMAP bitmap) {
        if (m_crTransparent == 0) {
            DrawBitmapAt(dc, bitmap, POINT{0, 0});
        } else {
            DrawTransparent(dc, bitmap, client, m_crTransparent);
        }
    };
    auto drawFrame = [&]() {
        ScopedBrush brush(CreateSolidBrush(m_crFrame));
        FrameRect(dc, &client, brush.get());
    };

    HBITMAP stateBitmap = nullptr;
    // kDisabled has no case here; it is handled separately below, where a missing disabled bitmap
    // leaves only the background.
    switch (m_nState) {
    case kNormal:
        stateBitmap = m_bmpNormal.get();
        break;
    case kHover:
        stateBitmap = m_bmpHover.get();
        break;
    case kPressed:
        stateBitmap = m_bmpPressed.get();
        break;
    }

    if (m_nState == kDisabled) {
        if (m_bmpDisabled) {
            drawStateBitmap(m_bmpDisabled.get());
            DrawCaption(dc, client, DT_CENTER, RGB(128, 128, 128));
        }
    } else if (stateBitmap) {
        drawStateBitmap(stateBitmap);
        DrawCaption(dc, client, DT_CENTER, black);
    } else if (m_nState == kNormal) {
        DrawCaption(dc, client, DT_LEFT, black);
    } else if (m_nState == kHover) {
        drawFrame();
        DrawCaption(dc, client, DT_LEFT, black);
    } else if (m_nState == kPressed) {
        drawFrame();
        // The client top is 0, so setting 2 shifts the text two pixels down, and left moves two
        // pixels right, to make the pressed look.
        RECT text = client;
        text.left += 2;
        text.top = 2;
        DrawCaption(dc, text, DT_LEFT, black);
    }

    // Copying the finished image in one blit avoids the flicker of drawing each layer on screen.
    BitBlt(windowDC.get(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
}

void CBmpBtn::DrawTransparent(HDC target, HBITMAP bitmap, const RECT& rect, COLORREF colour) {
    ::DrawTransparent(target, bitmap, rect, colour);
}

LRESULT CBmpBtn::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_ERASEBKGND:
        // Only the first erase copies what the DC shows into m_dcBk, and the flag clears even if
        // that copy fails, so it is never retried. Every erase returns TRUE, keeping the system
        // from painting over the button.
        if (m_bFirstErase) {
            HDC dc = reinterpret_cast<HDC>(wParam);
            RECT client{};
            GetClientRect(&client);
            if (m_dcBk.Create(dc, client.right, client.bottom))
                BitBlt(m_dcBk.dc(), 0, 0, client.right, client.bottom, dc, 0, 0, SRCCOPY);
            m_bFirstErase = FALSE;
        }
        return TRUE;
    case WM_MOUSEMOVE:
        // Each move repaints the button and restarts the hover timer under the same id.
        m_bHover = TRUE;
        m_nState = kHover;
        PaintButton();
        SetTimer(kHoverTimer, kHoverTimerMs);
        break;
    case WM_TIMER: {
        DWORD position = GetMessagePos();
        // The message position is in screen coordinates. The short casts keep negative values from
        // monitors left of or above the primary one.
        POINT point{static_cast<short>(LOWORD(position)), static_cast<short>(HIWORD(position))};
        ScreenToClient(&point);
        RECT client{};
        GetClientRect(&client);
        // Once the cursor is outside, the button returns to normal and the timer stops; it
        // repaints on every tick either way.
        if (!PtInRect(&client, point)) {
            m_nState = kNormal;
            m_bHover = FALSE;
            KillTimer(kHoverTimer);
        }
        PaintButton();
        break;
    }
    case WM_SETCURSOR:
        // Returning TRUE stops default handling from putting the class cursor back.
        SetCursor(m_hCursor);
        return TRUE;
    }
    // Mouse-move and timer messages also reach the base class after being handled here.
    return CButton::WindowProc(message, wParam, lParam);
}
