// What the slideshow window draws with, shared by the window and its animation
// threads, so that a thread never reaches the dialog object: the window handles, the
// arrow areas and flags, the decoded pictures, and whether the window is still there to
// draw into. Counted references: the dialog holds one, every animation thread another.
#pragma once

#include <windows.h>

#include <atomic>
#include <set>
#include <string>

#include "framework/Handles.h"
#include "slideshow/GdiplusRuntime.h"
#include "slideshow/SlideCache.h"

// Posted to the dialog when a picture failed that was not reported yet.
const UINT kReportFailureMessage = WM_APP + 1;

class SlideView : NonCopyable {
public:
    static const int kWidth = 650;
    static const int kHeight = 380;
    // Slides kept decoded: the two of each frame, for two animations running at once.
    static const size_t kCachedSlides = 4;

    SlideView(HWND dialog, HWND picture, HWND closeIcon);
    void AddRef();
    void Release();

    void SetArrowAreas(const RECT& left, const RECT& right);
    RECT LeftArea() const;
    RECT RightArea() const;

    std::atomic<bool> bShowLeft{false};
    std::atomic<bool> bShowRight{false};

    // Each drawing takes the frame lock and draws nothing once the window is going. A
    // picture that cannot be loaded is drawn as nothing and reported to the window
    // (once per file). Out-of-range indexes draw nothing.
    void DrawSlideAt(int index, int x);
    void DrawIcons();
    // One frame of an animation: the leaving picture at x and the current one beside
    // it, both read from the current index now. False once the window is going.
    bool DrawStep(bool next, int x);

    // Window thread, on kReportFailureMessage: shows the load-failure box for each
    // failure reported, one box at a time, none once the window is going.
    void ShowReportedFailures();

    // The window is going: after this returns nothing is drawn or reported any more.
    // Window thread only.
    void Stop();
    bool Stopped() const { return m_bStopped.load(); }

private:
    ~SlideView() = default;
    // With the frame lock held.
    // name: the file as the failure reports know it.
    void DrawLocked(SlideCache& cache, HWND target, const std::wstring& path, const std::wstring& name, int x,
                    int y);
    void DrawSlideLocked(int index, int x);
    void ReportFailure(const std::wstring& name);

    std::atomic<long> m_nRefs{1};
    GdiplusUser m_gdiplus;
    const HWND m_hDialog;
    const HWND m_hPicture;
    const HWND m_hCloseIcon;
    std::atomic<bool> m_bStopped{false};
    // Under the frame lock: slides for the animations, the icons for the window's life.
    SlideCache m_slides{kCachedSlides, PictureUse::kStretched, kWidth, kHeight};
    SlideCache m_icons{3, PictureUse::kOwnSize, kWidth, kHeight};

    mutable CriticalSection m_lock;  // the arrow areas and the failure reports
    RECT m_rcLeft = {};
    RECT m_rcRight = {};
    std::set<std::wstring> m_reported;  // names of the files whose failure was reported
    int m_nUnshown = 0;                 // reported failures whose box has not been shown
    bool m_bBoxOpen = false;            // window thread only
};
