// What the uninstaller's window shows: the background, the title, the two steps and
// the status area of the current page, composed into one device context.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

// The window's bitmaps, loaded from a resource module.
struct UninstallArt {
    void Load(HINSTANCE resources);
    ScopedBitmap background;
    ScopedBitmap divider;
    ScopedBitmap stepUnderline;
    ScopedBitmap statusRule;
    ScopedBitmap progress;
};

// One picture's worth of the window's state.
struct UninstallView {
    std::wstring title;
    std::wstring productName;
    int page;         // 1 removing, 2 finished; any other value: background and title only
    int progress;     // 0..100
    bool incomplete;  // page 2: some files of the install folder stayed
    HFONT bold;
};

// The band the progress bar lives in; the pacing thread invalidates only this.
constexpr RECT kProgressBand = {23, 323, 520, 340};

// The finish page's sentence for a removal that left files behind.
std::wstring IncompleteRemovalText(const std::wstring& productName);

// Draws the whole client area (width W) into dc, which is filled white beforehand.
void PaintUninstallWindow(HDC dc, int width, const UninstallArt& art, const UninstallView& view);
