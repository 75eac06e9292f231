// Drawing shared by the skinned windows: the colour key that cuts their outline
// out of the screen, bitmap blits, and double-buffered background painting.
#pragma once

#include <windows.h>

#include <functional>

#include "framework/Handles.h"

// Pure red: outside the rounded outline of every skin bitmap, and nowhere else.
constexpr COLORREF SkinColourKey = RGB(255, 0, 0);

// Key-coloured pixels of the window are neither shown nor hit by the mouse.
void MakeLayered(HWND hwnd);

SIZE BitmapSize(HBITMAP bitmap);

// Without an end point: the bitmap at its size at `at`. With one: the bitmap
// stretched into a strip 1 pixel high from at.x up to (not including) end->x.
void DrawBitmapAt(HDC target, HBITMAP bitmap, POINT at, const POINT* end = nullptr);

// Copies of the bitmap side by side from the rectangle's left edge; the last one
// cut at its right edge. Each copy has the bitmap's full height.
void TileBitmapH(HDC target, HBITMAP bitmap, const RECT& rect);

// The bitmap stretched to the window's client size at `at`, leaving out key pixels.
void StretchBitmapKeyed(HDC target, HBITMAP bitmap, POINT at, HWND window);

// Masked blit of a bitmap into `rect` (the bitmap's top-left part of the same size):
// pixels of exactly `transparent` keep what the target had. The bitmap is not changed.
void DrawTransparent(HDC target, HBITMAP bitmap, const RECT& rect, COLORREF transparent);

// A memory device context with a compatible bitmap selected into it.
class OffscreenBuffer : NonCopyable {
public:
    OffscreenBuffer() = default;
    OffscreenBuffer(HDC compatible, int width, int height) { Create(compatible, width, height); }
    ~OffscreenBuffer() { Reset(); }
    bool Create(HDC compatible, int width, int height);
    void Reset();
    HDC dc() const { return m_dc; }
    bool valid() const { return m_dc != nullptr; }
    int width() const { return m_width; }
    int height() const { return m_height; }

private:
    HDC m_dc = nullptr;
    HBITMAP m_bitmap = nullptr;
    HGDIOBJ m_previous = nullptr;
    int m_width = 0;
    int m_height = 0;
};

// The background erase of a skinned window: `paint` draws into an off-screen
// copy of the client area, filled white first, which then reaches `target` in
// one blit. Returns TRUE, the answer to WM_ERASEBKGND.
BOOL PaintBufferedBackground(HDC target, const RECT& client, const std::function<void(HDC)>& paint);
