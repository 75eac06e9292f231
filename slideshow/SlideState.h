// The library-wide state of the slideshow, shared by whatever RealShowPicDlg exists
// (one at a time) and read by its animation threads.
#pragma once

#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "slideshow/SlideSettings.h"

struct SlideShowState {
    // Changed only while a dialog is built, under the frame lock.
    std::vector<std::wstring> pictures;
    std::atomic<int32_t> nCurrent{0};  // read by the animation threads at each draw
    int32_t nSwitchTime = 3;
    int32_t nPauseTime = 0;
    bool bPause = false;
    bool bMouseInside = false;
    ButtonArea button;
    bool bTopmostReleasePending = true;  // once per loaded library

    int32_t Count() const { return static_cast<int32_t>(pictures.size()); }
    int32_t LastIndex() const { return Count() > 0 ? Count() - 1 : 0; }
};

SlideShowState& Slides();

// Held for each frame drawn and while the picture list changes, so two animations
// (and the window's own painting) draw in turn.
CriticalSection& FrameLock();
