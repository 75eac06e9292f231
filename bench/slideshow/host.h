// What the slideshow benchmark hosts share: pumping the window's messages and finding
// the slideshow window of this thread.
#pragma once

#include <windows.h>

inline void Pump(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 1, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

// The slideshow dialog (it has the picture control 5003) shown on this thread, or null.
inline HWND FindSlideshow() {
    HWND found = nullptr;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND hwnd, LPARAM result) -> BOOL {
            if (IsWindowVisible(hwnd) && GetDlgItem(hwnd, 5003)) *reinterpret_cast<HWND*>(result) = hwnd;
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&found));
    return found;
}
