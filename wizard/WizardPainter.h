// The wizard's background painter: title band, step indicator, page heading, status
// text and progress bar, drawn from bitmaps and text into a device context. The
// window hands it an off-screen buffer; the tests hand it a memory device context.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

// The bitmaps the painter draws, loaded from the resource module.
struct WizardArt {
    ScopedBitmap background;  // 221, the whole window
    ScopedBitmap separator;   // 217, left of each title-band button
    ScopedBitmap underline;   // 215, under the current step
    ScopedBitmap rule;        // 216, after the section heading
    ScopedBitmap progress;    // 141, the bar's fill
    // False when any of them is missing.
    bool Load(HINSTANCE module);
};

// What one paint shows.
struct WizardView {
    int page = 0;       // 0 licence, 1 installing, 2 finished
    int progress = 0;   // 0..100
    bool failed = false;  // page 2 tells that the installation failed
    std::wstring title;
    std::wstring productName;
    POINT titleButtons[2] = {};  // top-left of the minimise and close buttons
};

// Draws the whole window into dc; layout is the client rectangle (GetLayoutRect).
// The fonts selected into dc are put back afterwards.
void PaintWizard(HDC dc, const RECT& layout, const WizardView& view, const WizardArt& art, HFONT bold);

// The three step names with the current one in white and underlined, and the
// chevrons between them. Leaves the default GUI font selected.
void DrawSteps(HDC dc, int page, HFONT bold, HBITMAP underline);
// The page heading in bold at (25, 250) and a 1-pixel rule from 10 pixels after
// its end to layout.right - 20.
void DrawSectionHeading(HDC dc, const std::wstring& text, const RECT& layout, HFONT bold, HBITMAP rule);
// The bar's frame, its white inside and the fill for progress percent.
void DrawProgress(HDC dc, int progress, HBITMAP fill);

// What page 2 says after a failed installation, in the completion text's place;
// %s is the product name.
extern const wchar_t kInstallFailedFormat[];
