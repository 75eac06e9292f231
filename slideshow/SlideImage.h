// Loading one picture file with GDI+ and drawing it into a window.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

struct GdiplusApi;

// A decoded picture as a top-down DIB section: 32 bits with premultiplied alpha, or 24.
struct DecodedPicture : NonCopyable {
    ScopedBitmap bitmap;
    int width = 0;
    int height = 0;
    bool alpha = false;
};

// Reads path, checks the picture's size in its header (PictureHeader.h) and only then
// decodes it. False when the file cannot be read, is no PNG, JPEG or BMP picture, is
// too large or does not decode.
bool LoadPicture(const GdiplusApi* api, const std::wstring& path, DecodedPicture* picture);

// Draws picture into dc with its top-left corner at (x, y), stretched to width x height
// (0: the picture's own width or height). Pictures with an alpha channel are blended
// over what dc shows (premultiplied, source over); the others are copied opaque.
void DrawPicture(HDC dc, const DecodedPicture& picture, int x, int y, int width, int height);

// Loads path and draws it into the client area of target. False when the file cannot
// be loaded; true when it was drawn or target has no device context any more.
bool DrawPictureFile(const GdiplusApi* api, HWND target, const std::wstring& path, int x, int y, int width,
                     int height);
