// Loading one picture file with GDI+ and drawing it into a window.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

struct GdiplusApi;

// How a picture is drawn, which decides what is kept of it: a slide is stretched to the
// window's size, an icon is drawn at its own size into the window from its top-left.
enum class PictureUse { kStretched, kOwnSize };

// What is kept of a decoded picture: a top-down DIB section of 32 bits, with premultiplied
// alpha or without alpha, and the size it is drawn at.
struct DecodedPicture : NonCopyable {
    ScopedBitmap bitmap;
    int width = 0;  // of the bitmap
    int height = 0;
    int drawWidth = 0;
    int drawHeight = 0;
    bool alpha = false;
};

// Reads path, checks the picture's size in its header (PictureHeader.h), decodes it (one
// picture at a time in the process) and keeps it for its use in a window of boundWidth x
// boundHeight: a stretched picture scaled down to at most that size on each side (a
// smaller side stays as it is and is stretched when drawn), a picture drawn at its own
// size cut to the part of at most that size from its top-left, the part a window of that
// size can show. The full picture is let go before this returns. False when the file
// cannot be read, is no picture the platform decodes, is too large or does not decode.
bool LoadPicture(const GdiplusApi* api, const std::wstring& path, PictureUse use, int boundWidth, int boundHeight,
                 DecodedPicture* picture);

// Draws picture into dc with its top-left corner at (x, y), at the size it is drawn at.
// Pictures with an alpha channel are blended over what dc shows (premultiplied, source
// over); the others are copied opaque.
void DrawPicture(HDC dc, const DecodedPicture& picture, int x, int y);
