// Helpers of the skin and framework tests: message pumping with a deadline,
// real input through SendInput, and reading pixels back.
#pragma once

#include <windows.h>

#include <functional>
#include <vector>

#include "framework/Handles.h"

// Dispatches messages (dialog keys included) until `done` holds or the time is up.
bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs = 5000);

// Runs `steps` one after the other from a thread timer while some modal loop
// runs; each step is retried every 20 ms until it returns true. Returns the
// index of the step that was running when the deadline passed, or -1 if all ran.
class TimerScript : NonCopyable {
public:
    using Step = std::function<bool()>;
    TimerScript(std::initializer_list<Step> steps, DWORD timeoutMs = 8000);
    ~TimerScript();
    int failedStep() const { return m_done ? -1 : static_cast<int>(m_next); }
    bool timedOut() const { return m_timedOut; }
    // Called once when the deadline passes, to end the modal loop.
    std::function<void()> onTimeout;

private:
    static void CALLBACK Tick(HWND, UINT, UINT_PTR id, DWORD);
    std::vector<Step> m_steps;
    size_t m_next = 0;
    bool m_done = false;
    bool m_timedOut = false;
    DWORD m_deadline;
    UINT_PTR m_timer;
};

void MoveMouse(int x, int y);
void ClickAt(int x, int y);
void MouseButton(bool down);
void PressKey(WORD vk);

// The visible top-level window of this thread with the given title, or null.
HWND FindThreadWindow(const wchar_t* title);

COLORREF PixelOf(HWND hwnd, int x, int y);

// The pixels of a bitmap resource of the current resource module.
class BitmapPixels : NonCopyable {
public:
    explicit BitmapPixels(UINT id);
    bool loaded() const { return m_bitmap.get() != nullptr; }
    COLORREF at(int x, int y) const { return GetPixel(m_dc.get(), x, y); }

private:
    ScopedBitmap m_bitmap;
    WindowDC m_screen;
    MemoryDC m_dc;
    ScopedSelect m_select;
};

// A copy of a window's client area as it is shown at the time of construction.
class ClientPixels {
public:
    ClientPixels() = default;
    explicit ClientPixels(HWND hwnd);
    int width() const { return m_width; }
    int height() const { return m_height; }
    COLORREF at(int x, int y) const;

private:
    int m_width = 0, m_height = 0;
    std::vector<DWORD> m_bgrx;  // top-down rows, 32 bits per pixel
};
