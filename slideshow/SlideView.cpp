#include "slideshow/SlideView.h"

#include <algorithm>

#include "framework/App.h"
#include "slideshow/SlideImage.h"
#include "slideshow/SlidePaths.h"
#include "slideshow/SlideState.h"

namespace {
const wchar_t kLoadFailed[] = L"***加载资源图片失败!";

BOOL CALLBACK CloseMessageBox(HWND hwnd, LPARAM) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (lstrcmpW(name, L"#32770") == 0) PostMessageW(hwnd, WM_CLOSE, 0, 0);
    return TRUE;
}
}  // namespace

SlideView::SlideView(HWND dialog, HWND picture, HWND closeIcon)
    : m_hDialog(dialog), m_hPicture(picture), m_hCloseIcon(closeIcon) {}

void SlideView::AddRef() { ++m_nRefs; }

void SlideView::Release() {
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

bool SlideView::DrawPictureLocked(HWND target, const std::wstring& path, int x, int y, int width, int height) {
    if (!target) return true;
    return DrawPictureFile(m_gdiplus.api(), target, path, x, y, width, height);
}

bool SlideView::DrawSlideLocked(int index, int x) {
    const SlideShowState& slides = Slides();
    if (index < 0 || index >= slides.Count()) return true;
    return DrawPictureLocked(m_hPicture, PicturePath(slides.pictures[static_cast<size_t>(index)]), x, 0, kWidth,
                             kHeight);
}

void SlideView::ReportLoadFailures(int failures) const {
    for (int i = 0; i < failures && !Stopped(); ++i) AfxMessageBox(m_hDialog, kLoadFailed, MB_OK);
}

int SlideView::DrawSlideAt(int index, int x, bool report) {
    int failures = 0;
    {
        ScopedLock frame(FrameLock());
        if (Stopped()) return 0;
        failures += DrawSlideLocked(index, x) ? 0 : 1;
    }
    if (report) ReportLoadFailures(failures);
    return failures;
}

int SlideView::DrawIcons(bool report) {
    int failures = 0;
    {
        ScopedLock frame(FrameLock());
        if (Stopped()) return 0;
        failures += DrawPictureLocked(m_hCloseIcon, IconPath(L"close.png"), 0, 0, 0, 0) ? 0 : 1;
        const RECT left = LeftArea(), right = RightArea();
        // Not before the layout has placed the arrow areas.
        if (Slides().Count() >= 2 && !IsRectEmpty(&right)) {
            if (bShowLeft && !DrawPictureLocked(m_hDialog, IconPath(L"left.png"), left.left, left.top, 0, 0))
                ++failures;
            if (bShowRight && !DrawPictureLocked(m_hDialog, IconPath(L"right.png"), right.left, right.top, 0, 0))
                ++failures;
        }
    }
    if (report) ReportLoadFailures(failures);
    return failures;
}

bool SlideView::DrawStep(bool next, int x) {
    int failures = 0;
    {
        ScopedLock frame(FrameLock());
        if (Stopped()) return false;
        const int current = Slides().nCurrent.load();
        failures += DrawSlideLocked(next ? current - 1 : current + 1, x) ? 0 : 1;
        failures += DrawSlideLocked(current, next ? x + kWidth : x - kWidth) ? 0 : 1;
    }
    ReportLoadFailures(failures);
    return !Stopped();
}

void SlideView::Stop() {
    {
        ScopedLock frame(FrameLock());
        m_bStopped = true;
    }
    ScopedLock lock(m_lock);
    for (DWORD worker : m_workers) EnumThreadWindows(worker, &CloseMessageBox, 0);
}

void SlideView::AddWorker(DWORD threadId) {
    ScopedLock lock(m_lock);
    m_workers.push_back(threadId);
}

void SlideView::RemoveWorker(DWORD threadId) {
    ScopedLock lock(m_lock);
    m_workers.erase(std::remove(m_workers.begin(), m_workers.end(), threadId), m_workers.end());
}
