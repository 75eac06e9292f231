/*
 * GDI helpers shared by the skinned windows. Keyed stretching uses TransparentBlt from msimg32,
 * loaded once through LoadSystemLibrary. When that is unavailable, it falls back to MaskedBlit,
 * which builds a monochrome mask and combines it with AND and OR blits. OffscreenBuffer owns a
 * memory DC together with its compatible bitmap. PaintBufferedBackground uses one so that a
 * window's whole background reaches the screen in a single blit.
 */
#include "skin/SkinDraw.h"

#include <algorithm>

#include "framework/Module.h"

namespace {

using TransparentBltProc = BOOL(WINAPI*)(HDC, int, int, int, int, HDC, int, int, int, int, UINT);

// msimg32 is not a known DLL: linked by name it would be looked up beside the program first.
TransparentBltProc SystemTransparentBlt() {
    // The lambda runs once per process, as a function-local static. A failed load or lookup stays
    // null and is not retried. The library is never freed, so the pointer stays valid.
    static const TransparentBltProc proc = [] {
        HMODULE library = LoadSystemLibrary(L"msimg32.dll");
        return library ? reinterpret_cast<TransparentBltProc>(
                             reinterpret_cast<void*>(GetProcAddress(library, "TransparentBlt")))
                       : nullptr;
    }();
    return proc;
}

void MaskedBlit(HDC target, const RECT& rect, HDC source, COLORREF transparent) {
    int width = rect.right - rect.left, height = rect.bottom - rect.top;
    if (width <= 0 || height <= 0) return;

    // Work on a copy: the source is drawn again later and must keep its key pixels.
    OffscreenBuffer image(target, width, height);
    // The source is read from its own 0,0, with the size taken from rect.
    if (!image.valid()) return;
    BitBlt(image.dc(), 0, 0, width, height, source, 0, 0, SRCCOPY);

    MemoryDC mask(target);
    ScopedBitmap maskBitmap(CreateBitmap(width, height, 1, 1, nullptr));
    if (!mask.get() || !maskBitmap) return;
    ScopedSelect selectMask(mask.get(), maskBitmap.get());

    // Mask: 1 where the image has the transparent colour.
    SetBkColor(image.dc(), transparent);
    // A colour-to-monochrome blit sets a mask bit to 1 where the source pixel equals the source
    // DC's background colour, and to 0 elsewhere.
    BitBlt(mask.get(), 0, 0, width, height, image.dc(), 0, 0, SRCCOPY);

    // Image: black where transparent.
    SetBkColor(image.dc(), RGB(0, 0, 0));
    SetTextColor(image.dc(), RGB(255, 255, 255));
    // A monochrome-to-colour blit turns 1 bits into the destination's background colour and 0 bits
    // into its text colour. Here that makes keyed pixels black, while white leaves the others
    // unchanged under SRCAND.
    BitBlt(image.dc(), 0, 0, width, height, mask.get(), 0, 0, SRCAND);

    // Target: cleared where opaque, kept where transparent; then the image ORed in.
    COLORREF oldBk = SetBkColor(target, RGB(255, 255, 255));
    COLORREF oldText = SetTextColor(target, RGB(0, 0, 0));
    // The same rule on the target turns mask 1 into white and mask 0 into black. SRCAND then keeps
    // the target only where the image is transparent.
    BitBlt(target, rect.left, rect.top, width, height, mask.get(), 0, 0, SRCAND);
    BitBlt(target, rect.left, rect.top, width, height, image.dc(), 0, 0, SRCPAINT);
    // The target belongs to the caller, so its colours are put back.
    SetBkColor(target, oldBk);
    SetTextColor(target, oldText);
}

}  // namespace

void MakeLayered(HWND hwnd) {
    LONG_PTR exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
    SetWindowLongPtrW(hwnd, GWL_EXSTYLE, exStyle | WS_EX_LAYERED);
    // Only LWA_COLORKEY is set, so the alpha argument of 0 is ignored.
    SetLayeredWindowAttributes(hwnd, SkinColourKey, 0, LWA_COLORKEY);
}

SIZE BitmapSize(HBITMAP bitmap) {
    BITMAP info{};
    // A null or non-bitmap handle yields 0 by 0, which makes the blits that use the size draw
    // nothing.
    if (!bitmap || !GetObjectW(bitmap, sizeof info, &info)) return SIZE{0, 0};
    return SIZE{info.bmWidth, info.bmHeight};
}

void DrawBitmapAt(HDC target, HBITMAP bitmap, POINT at, const POINT* end) {
    if (!bitmap) return;
    SIZE size = BitmapSize(bitmap);
    MemoryDC source(target);
    ScopedSelect select(source.get(), bitmap);
    if (!end) {
        BitBlt(target, at.x, at.y, size.cx, size.cy, source.get(), 0, 0, SRCCOPY);
        return;
    }
    int width = end->x - at.x;
    if (width <= 0) return;
    // Whole rows, not rows merged into one.
    int mode = SetStretchBltMode(target, COLORONCOLOR);
    // With at.x 10 and end.x 50, the whole bitmap shrinks or stretches into a strip 40 wide and 1
    // high. The previous stretch mode is then restored on the caller's DC.
    StretchBlt(target, at.x, at.y, width, 1, source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
    SetStretchBltMode(target, mode);
}

void TileBitmapH(HDC target, HBITMAP bitmap, const RECT& rect) {
    if (!bitmap) return;
    SIZE size = BitmapSize(bitmap);
    if (size.cx <= 0) return;
    MemoryDC source(target);
    ScopedSelect select(source.get(), bitmap);
    // With a 30-wide bitmap and rect.left 0, rect.right 70, copies land at 0 and 30 at full width
    // and at 60 cut to 10.
    for (LONG x = rect.left; x < rect.right; x += size.cx) {
        int width = static_cast<int>(std::min<LONG>(size.cx, rect.right - x));
        BitBlt(target, x, rect.top, width, size.cy, source.get(), 0, 0, SRCCOPY);
    }
}

void StretchBitmapKeyed(HDC target, HBITMAP bitmap, POINT at, HWND window) {
    if (!bitmap) return;
    RECT client{};
    GetClientRect(window, &client);
    int width = client.right - client.left, height = client.bottom - client.top;
    if (width <= 0 || height <= 0) return;
    SIZE size = BitmapSize(bitmap);
    MemoryDC source(target);
    ScopedSelect select(source.get(), bitmap);
    if (TransparentBltProc transparentBlt = SystemTransparentBlt()) {
        // TransparentBlt stretches and drops key pixels in one call. The fallback has to stretch
        // first, so the key is matched at the target size.
        transparentBlt(target, at.x, at.y, width, height, source.get(), 0, 0, size.cx, size.cy, SkinColourKey);
        return;
    }
    // Without msimg32: stretch to the target size first, then a masked blit.
    OffscreenBuffer stretched(target, width, height);
    if (!stretched.valid()) return;
    int mode = SetStretchBltMode(stretched.dc(), COLORONCOLOR);
    StretchBlt(stretched.dc(), 0, 0, width, height, source.get(), 0, 0, size.cx, size.cy, SRCCOPY);
    SetStretchBltMode(stretched.dc(), mode);
    RECT rect{at.x, at.y, at.x + width, at.y + height};
    MaskedBlit(target, rect, stretched.dc(), SkinColourKey);
}

void DrawTransparent(HDC target, HBITMAP bitmap, const RECT& rect, COLORREF transparent) {
    if (!bitmap) return;
    MemoryDC source(target);
    ScopedSelect select(source.get(), bitmap);
    MaskedBlit(target, rect, source.get(), transparent);
}

// Reset runs first, so a second Create frees the old buffer. Failure or a non-positive size leaves
// the buffer invalid.
bool OffscreenBuffer::Create(HDC compatible, int width, int height) {
    Reset();
    if (width <= 0 || height <= 0) return false;
    m_dc = CreateCompatibleDC(compatible);
    if (!m_dc) return false;
    // The bitmap is made compatible with `compatible`, not with the new memory DC, whose default
    // bitmap is monochrome.
    m_bitmap = CreateCompatibleBitmap(compatible, width, height);
    if (!m_bitmap) {
        Reset();
        return false;
    }
    // The DC's original bitmap is kept so Reset can select it back, because a bitmap still
    // selected into a DC cannot be deleted.
    m_previous = SelectObject(m_dc, m_bitmap);
    m_width = width;
    m_height = height;
    return true;
}

void OffscreenBuffer::Reset() {
    if (m_dc && m_previous) SelectObject(m_dc, m_previous);
    if (m_bitmap) DeleteObject(m_bitmap);
    if (m_dc) DeleteDC(m_dc);
    m_dc = nullptr;
    m_bitmap = nullptr;
    m_previous = nullptr;
    m_width = m_height = 0;
}

BOOL PaintBufferedBackground(HDC target, const RECT& client, const std::function<void(HDC)>& paint) {
    int width = client.right - client.left, height = client.bottom - client.top;
    OffscreenBuffer buffer(target, width, height);
    // If the buffer cannot be made, nothing is drawn, yet the erase is still reported done.
    if (!buffer.valid()) return TRUE;
    RECT whole{0, 0, width, height};
    // The white fill gives defined pixels wherever paint draws nothing; a new compatible bitmap
    // starts with undefined content.
    FillRect(buffer.dc(), &whole, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    paint(buffer.dc());
    BitBlt(target, 0, 0, width, height, buffer.dc(), 0, 0, SRCCOPY);
    return TRUE;
}
