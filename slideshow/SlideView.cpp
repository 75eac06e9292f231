/*
 * Draws slides and icons for the slideshow window from any thread, each drawing under the frame
 * lock and skipped once Stop has run. Stop takes the frame lock too, so it waits for a frame
 * already in progress. Pictures come from two caches, one for slides and one for icons. A load
 * failure is recorded once per name under m_lock and posted to the window, whose thread shows one
 * box per failure through ShowReportedFailures. The object deletes itself when its last reference
 * is released.
 */
#include "slideshow/SlideView.h"

#include "framework/App.h"
#include "slideshow/SlidePaths.h"
#include "slideshow/SlideState.h"

namespace {
const wchar_t kLoadFailed[] = L"***加载资源图片失败!";
}  // namespace

SlideView::SlideView(HWND dialog, HWND picture, HWND closeIcon)
    : m_hDialog(dialog), m_hPicture(picture), m_hCloseIcon(closeIcon) {}

void SlideView::AddRef() { ++m_nRefs; }

void SlideView::Release() {
    // Deletes itself when the count reaches zero, so no member may be touched after the last
    // Release.
    if (--m_nRefs == 0) delete this;
}

void SlideView::SetArrowAreas(const RECT& left, const RECT& right) {
    ScopedLock lock(m_lock);
    m_rcLeft = left;
    m_rcRight = right;
}

RECT SlideView::LeftArea() const {
    ScopedLock lock(m_lock);
    return m_rcLeft;
}

RECT SlideView::RightArea() const {
    ScopedLock lock(m_lock);
    return m_rcRight;
}

void SlideView::DrawLocked(SlideCache& cache, HWND target, const std::wstring& path, const std::wstring& name,
                           int x, int y) {
    if (!target) return;
    const DecodedPicture* picture = cache.Get(m_gdiplus.api(), path);
    if (!picture) {
        ReportFailure(name);
        return;
    }
    WindowDC window(target);
    if (window.get()) DrawPicture(window.get(), *picture, x, y);
}

void SlideView::DrawSlideLocked(int index, int x) {
    const SlideShowState& slides = Slides();
    if (index < 0 || index >= slides.Count()) return;
    const std::wstring& name = slides.pictures[static_cast<size_t>(index)];
    DrawLocked(m_slides, m_hPicture, PicturePath(name), L"images\\" + name, x, 0);
}

void SlideView::ReportFailure(const std::wstring& name) {
    {
        ScopedLock lock(m_lock);
        // The set lets each name be reported only once, and m_nUnshown counts the boxes still
        // owed.
        if (Stopped() || !m_reported.insert(name).second) return;
        ++m_nUnshown;
    }
    // The window's thread shows the box, and only while the window is there: a message
    // to a window that is gone is dropped.
    PostMessageW(m_hDialog, kReportFailureMessage, 0, 0);
}

void SlideView::ShowReportedFailures() {
    // The open box's own loop shows the others when it is answered.
    if (m_bBoxOpen) return;
    m_bBoxOpen = true;
    for (;;) {
        {
            ScopedLock lock(m_lock);
            if (Stopped() || m_nUnshown == 0) break;
            // Decremented under the lock before the box opens, so a failure reported while the box
            // is open is picked up by a later pass of this loop.
            --m_nUnshown;
        }
        // The window going while the box is open takes the box with it (it owns it).
        AfxMessageBox(m_hDialog, kLoadFailed, MB_OK);
    }
    m_bBoxOpen = false;
}

void SlideView::DrawSlideAt(int index, int x) {
    ScopedLock frame(FrameLock());
    if (!Stopped()) DrawSlideLocked(index, x);
}

void SlideView::DrawIcons() {
    ScopedLock frame(FrameLock());
    if (Stopped()) return;
    DrawLocked(m_icons, m_hCloseIcon, IconPath(L"close.png"), L"icons\\close.png", 0, 0);
    const RECT left = LeftArea(), right = RightArea();
    // Not before the layout has placed the arrow areas.
    if (Slides().Count() < 2 || IsRectEmpty(&right)) return;
    if (bShowLeft) DrawLocked(m_icons, m_hDialog, IconPath(L"left.png"), L"icons\\left.png", left.left, left.top);
    if (bShowRight)
        DrawLocked(m_icons, m_hDialog, IconPath(L"right.png"), L"icons\\right.png", right.left, right.top);
}

bool SlideView::DrawStep(bool next, int x) {
    ScopedLock frame(FrameLock());
    if (Stopped()) return false;
    const int current = Slides().nCurrent.load();
    // With next, the leaving slide is current - 1 at x and the current one enters at x + kWidth.
    // For example, current 3 and x -100 draw slide 2 at -100 and slide 3 at 550.
    DrawSlideLocked(next ? current - 1 : current + 1, x);
    DrawSlideLocked(current, next ? x + kWidth : x - kWidth);
    return true;
}

void SlideView::Stop() {
    ScopedLock frame(FrameLock());
    ScopedLock lock(m_lock);
    m_bStopped = true;
}
