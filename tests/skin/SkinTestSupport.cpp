/*
 * Lets tests drive real Win32 UI. PumpUntil runs a message loop with a deadline. TimerScript runs
 * its steps from a thread timer, so they keep running inside whatever modal loop owns the thread,
 * and a static map turns the timer id back into its script. The input helpers inject mouse and key
 * events with SendInput. FindThreadWindow looks up windows by title, and the pixel readers copy a
 * window's client area or a bitmap resource for comparison. A TimerScript must be made on the
 * thread that runs the loop, because a timer set without a window posts WM_TIMER to that thread's
 * queue.
 */
#include "SkinTestSupport.h"

#include <map>

#include "framework/App.h"
#include "framework/Module.h"

bool PumpUntil(const std::function<bool()>& done, DWORD timeoutMs) {
    DWORD start = GetTickCount();
    while (!done()) {
        // The unsigned subtraction stays correct when the tick count wraps around.
        if (GetTickCount() - start > timeoutMs) return false;
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // Messages the dialog handler takes, such as dialog keys, must not be translated or
            // dispatched a second time.
            if (PreTranslateDialogMessage(&message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        // Waits up to 10 ms, or until new input arrives, instead of spinning between checks.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
    return true;
}

namespace {
// A function-local static is created on first use. Tick receives only the timer id, so this map is
// how it finds its script.
std::map<UINT_PTR, TimerScript*>& Scripts() {
    static std::map<UINT_PTR, TimerScript*> scripts;
    return scripts;
}
}  // namespace

TimerScript::TimerScript(std::initializer_list<Step> steps, DWORD timeoutMs)
    : m_steps(steps), m_deadline(GetTickCount() + timeoutMs), m_timer(SetTimer(nullptr, 0, 20, &TimerScript::Tick)) {
    Scripts()[m_timer] = this;
}

TimerScript::~TimerScript() {
    KillTimer(nullptr, m_timer);
    // Once the entry is removed, a tick still queued after destruction finds nothing and returns.
    Scripts().erase(m_timer);
}

void CALLBACK TimerScript::Tick(HWND, UINT, UINT_PTR id, DWORD) {
    auto found = Scripts().find(id);
    if (found == Scripts().end()) return;
    TimerScript* script = found->second;
    if (script->m_done || script->m_timedOut) return;
    // The signed difference copes with wraparound. For example, with a deadline of 0xFFFFFF00 and
    // a tick of 0x00000010, the difference is 0x110, which is positive, so the script has expired.
    if (static_cast<LONG>(GetTickCount() - script->m_deadline) > 0) {
        script->m_timedOut = true;
        if (script->onTimeout) script->onTimeout();
        return;
    }
    while (script->m_next < script->m_steps.size() && script->m_steps[script->m_next]()) ++script->m_next;
    if (script->m_next == script->m_steps.size()) script->m_done = true;
}

void MoveMouse(int x, int y) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // Absolute coordinates are scaled to 0..65535, with the last pixel mapping to 65535. On a
    // screen 1920 pixels wide, x = 960 gives MulDiv(960, 65535, 1919) = 32785.
    input.mi.dx = MulDiv(x, 65535, GetSystemMetrics(SM_CXSCREEN) - 1);
    input.mi.dy = MulDiv(y, 65535, GetSystemMetrics(SM_CYSCREEN) - 1);
    input.mi.dwFlags = MOUSEEVENTF_MOVE | MOUSEEVENTF_ABSOLUTE;
    SendInput(1, &input, sizeof input);
}

void MouseButton(bool down) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    // No position is given, so the button acts at the cursor's current position.
    input.mi.dwFlags = down ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
    SendInput(1, &input, sizeof input);
}

void ClickAt(int x, int y) {
    MoveMouse(x, y);
    MouseButton(true);
    MouseButton(false);
}

void PressKey(WORD vk) {
    INPUT inputs[2] = {};
    inputs[0].type = inputs[1].type = INPUT_KEYBOARD;
    inputs[0].ki.wVk = inputs[1].ki.wVk = vk;
    inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
    // Key down and key up go in one call, so no other injected input can fall between them.
    SendInput(2, inputs, sizeof inputs[0]);
}

namespace {
struct WindowSearch {
    const wchar_t* title;
    HWND found;
};

BOOL CALLBACK MatchTitle(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<WindowSearch*>(param);
    wchar_t text[256] = {};
    GetWindowTextW(hwnd, text, 256);
    // Only visible windows match, and returning FALSE stops the enumeration at the first match.
    if (IsWindowVisible(hwnd) && lstrcmpW(text, search->title) == 0) {
        search->found = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

HWND FindThreadWindow(const wchar_t* title) {
    WindowSearch search{title, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchTitle, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

COLORREF PixelOf(HWND hwnd, int x, int y) {
    WindowDC dc(hwnd);
    return GetPixel(dc.get(), x, y);
}

BitmapPixels::BitmapPixels(UINT id)
    : m_bitmap(LoadBitmapW(AfxGetResourceHandle(), MAKEINTRESOURCEW(id))), m_screen(nullptr), m_dc(m_screen.get()),
      m_select(m_dc.get(), m_bitmap.get()) {}

ClientPixels::ClientPixels(HWND hwnd) {
    RECT client{};
    GetClientRect(hwnd, &client);
    WindowDC window(hwnd);
    MemoryDC memory(window.get());
    ScopedBitmap copy(CreateCompatibleBitmap(window.get(), client.right, client.bottom));
    // If the bitmap cannot be made, the size stays 0x0 and `at` returns CLR_INVALID for every
    // pixel.
    if (!copy) return;
    {
        ScopedSelect select(memory.get(), copy.get());
        BitBlt(memory.get(), 0, 0, client.right, client.bottom, window.get(), 0, 0, SRCCOPY);
    }
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = client.right;
    // A negative height asks for a top-down DIB, so row 0 of the vector is the top row of the
    // client area.
    info.bmiHeader.biHeight = -client.bottom;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<DWORD> pixels(static_cast<size_t>(client.right) * client.bottom);
    // GetDIBits returns the number of scan lines it copied. A partial copy leaves the object empty
    // rather than half filled.
    if (GetDIBits(memory.get(), copy.get(), 0, client.bottom, pixels.data(), &info, DIB_RGB_COLORS) != client.bottom)
        return;
    m_width = client.right;
    m_height = client.bottom;
    m_bgrx.swap(pixels);
}

COLORREF ClientPixels::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= m_width || y >= m_height) return CLR_INVALID;
    DWORD pixel = m_bgrx[static_cast<size_t>(y) * m_width + x];
    // A 32-bit BI_RGB pixel holds blue in its low byte and red in bits 16..23; RGB puts them back
    // into COLORREF order.
    return RGB((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}
