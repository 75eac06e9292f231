#include "slideshow/Static2.h"

LRESULT CStatic2::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_MOUSEMOVE:
        if (!m_bHover) {
            // Without asking, the control would never hear that the pointer left.
            TRACKMOUSEEVENT track = {sizeof track, TME_LEAVE, m_hWnd, 0};
            TrackMouseEvent(&track);
        }
        m_bHover = true;
        break;
    case WM_MOUSELEAVE:
        m_bHover = false;
        break;
    }
    return CStatic::WindowProc(message, wParam, lParam);
}
