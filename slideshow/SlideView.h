// What the slideshow window draws with, shared by the window and its animation
// threads, so that a thread never reaches the dialog object: the window handles, the
// arrow areas and flags, and whether the window is still there to draw into. Counted
// references: the dialog holds one, every animation thread another.
#pragma once

#include <windows.h>

#include <atomic>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "slideshow/GdiplusRuntime.h"

class SlideView : NonCopyable {
public:
    static const int kWidth = 650;
    static const int kHeight = 380;

    SlideView(HWND dialog, HWND picture, HWND closeIcon);
    void AddRef();
    void Release();

    void SetArrowAreas(const RECT& left, const RECT& right);
    RECT LeftArea() const;
    RECT RightArea() const;

    std::atomic<bool> bShowLeft{false};
    std::atomic<bool> bShowRight{false};

    // Each drawing takes the frame lock and draws nothing once the window is going.
    // For each picture that could not be loaded it shows the load-failure box after
    // letting go of the lock, unless told not to; it returns how many failed.
    // Out-of-range indexes draw nothing.
    int DrawSlideAt(int index, int x, bool report = true);
    int DrawIcons(bool report = true);
    // One frame of an animation: the leaving picture at x and the current one beside
    // it, both read from the current index now. False once the window is going.
    bool DrawStep(bool next, int x);

    void ReportLoadFailures(int failures) const;

    // The window is going: after this returns nothing is drawn any more, and the
    // load-failure boxes that animation threads show are closed. Window thread only.
    void Stop();
    bool Stopped() const { return m_bStopped.load(); }

    // Animation threads, so their boxes can be closed when the window goes.
    void AddWorker(DWORD threadId);
    void RemoveWorker(DWORD threadId);

private:
    ~SlideView() = default;
    // With the frame lock held: false when the picture could not be loaded.
    bool DrawPictureLocked(HWND target, const std::wstring& path, int x, int y, int width, int height);
    bool DrawSlideLocked(int index, int x);

    std::atomic<long> m_nRefs{1};
    GdiplusUser m_gdiplus;
    const HWND m_hDialog;
    const HWND m_hPicture;
    const HWND m_hCloseIcon;
    std::atomic<bool> m_bStopped{false};
    mutable CriticalSection m_lock;  // the arrow areas and the worker list
    RECT m_rcLeft = {};
    RECT m_rcRight = {};
    std::vector<DWORD> m_workers;
};
