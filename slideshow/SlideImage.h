// Loading one picture file with GDI+ and drawing it into a window.
#pragma once

#include <windows.h>

#include <string>

struct GdiplusApi;

// Decodes path and draws it into the client area of target with its top-left corner at
// (x, y), stretched to width x height (0: the picture's own width or height). Pictures
// with an alpha channel are blended over what the window shows (premultiplied,
// source over); the others are copied opaque. False when the file cannot be loaded;
// true when it was drawn or target has no device context any more.
bool DrawPictureFile(const GdiplusApi* api, HWND target, const std::wstring& path, int x, int y, int width,
                     int height);
