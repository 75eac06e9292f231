// Small owners of Win32 handles: one class per kind, each frees what it holds
// when it goes out of scope. None can be copied, so a handle never has two owners.
#pragma once

#include <windows.h>
#include <objbase.h>

class NonCopyable {
protected:
    NonCopyable() = default;
    ~NonCopyable() = default;

public:
    NonCopyable(const NonCopyable&) = delete;
    NonCopyable& operator=(const NonCopyable&) = delete;
};

// A kernel handle (file, mutex, thread, event). Both null and INVALID_HANDLE_VALUE mean empty.
class ScopedHandle : NonCopyable {
public:
    explicit ScopedHandle(HANDLE handle = nullptr) : m_handle(handle) {}
    ~ScopedHandle() { reset(); }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != nullptr && m_handle != INVALID_HANDLE_VALUE; }
    HANDLE release() {
        HANDLE handle = m_handle;
        m_handle = nullptr;
        return handle;
    }
    void reset(HANDLE handle = nullptr) {
        if (valid()) CloseHandle(m_handle);
        m_handle = handle;
    }

private:
    HANDLE m_handle;
};

// A directory listing from FindFirstFile, ended with FindClose.
class ScopedFind : NonCopyable {
public:
    explicit ScopedFind(HANDLE handle) : m_handle(handle) {}
    ~ScopedFind() { reset(); }
    HANDLE get() const { return m_handle; }
    bool valid() const { return m_handle != INVALID_HANDLE_VALUE && m_handle != nullptr; }
    void reset() {
        if (valid()) FindClose(m_handle);
        m_handle = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE m_handle;
};

// A critical section for the life of the object, and its holder for one scope.
class CriticalSection : NonCopyable {
public:
    CriticalSection() { InitializeCriticalSection(&m_section); }
    ~CriticalSection() { DeleteCriticalSection(&m_section); }
    void Enter() { EnterCriticalSection(&m_section); }
    void Leave() { LeaveCriticalSection(&m_section); }

private:
    CRITICAL_SECTION m_section;
};

class ScopedLock : NonCopyable {
public:
    explicit ScopedLock(CriticalSection& section) : m_section(section) { m_section.Enter(); }
    ~ScopedLock() { m_section.Leave(); }

private:
    CriticalSection& m_section;
};

// A module reference from LoadLibrary, given back with FreeLibrary.
class ScopedLibrary : NonCopyable {
public:
    explicit ScopedLibrary(HMODULE module = nullptr) : m_module(module) {}
    ~ScopedLibrary() {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }
    explicit operator bool() const { return m_module != nullptr; }

private:
    HMODULE m_module;
};

// A GDI object made by the program (font, brush, pen, bitmap, region).
template <typename T>
class GdiObject : NonCopyable {
public:
    explicit GdiObject(T object = nullptr) : m_object(object) {}
    ~GdiObject() { reset(); }
    T get() const { return m_object; }
    explicit operator bool() const { return m_object != nullptr; }
    T release() {
        T object = m_object;
        m_object = nullptr;
        return object;
    }
    void reset(T object = nullptr) {
        if (m_object) DeleteObject(m_object);
        m_object = object;
    }

private:
    T m_object;
};

using ScopedFont = GdiObject<HFONT>;
using ScopedBrush = GdiObject<HBRUSH>;
using ScopedPen = GdiObject<HPEN>;
using ScopedBitmap = GdiObject<HBITMAP>;
using ScopedRegion = GdiObject<HRGN>;

// A device context from GetDC, given back with ReleaseDC.
class WindowDC : NonCopyable {
public:
    explicit WindowDC(HWND hwnd) : m_hwnd(hwnd), m_dc(GetDC(hwnd)) {}
    ~WindowDC() {
        if (m_dc) ReleaseDC(m_hwnd, m_dc);
    }
    HDC get() const { return m_dc; }

private:
    HWND m_hwnd;
    HDC m_dc;
};

// A memory device context from CreateCompatibleDC, freed with DeleteDC.
class MemoryDC : NonCopyable {
public:
    explicit MemoryDC(HDC compatible) : m_dc(CreateCompatibleDC(compatible)) {}
    ~MemoryDC() {
        if (m_dc) DeleteDC(m_dc);
    }
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// BeginPaint/EndPaint around the painting of one WM_PAINT.
class PaintDC : NonCopyable {
public:
    explicit PaintDC(HWND hwnd) : m_hwnd(hwnd), m_dc(BeginPaint(hwnd, &m_paint)) {}
    ~PaintDC() { EndPaint(m_hwnd, &m_paint); }
    HDC get() const { return m_dc; }
    const PAINTSTRUCT& paint() const { return m_paint; }

private:
    HWND m_hwnd;
    PAINTSTRUCT m_paint{};
    HDC m_dc;
};

// Selects an object into a device context and puts the previous one back.
class ScopedSelect : NonCopyable {
public:
    ScopedSelect(HDC dc, HGDIOBJ object) : m_dc(dc), m_previous(object ? SelectObject(dc, object) : nullptr) {}
    ~ScopedSelect() {
        if (m_previous) SelectObject(m_dc, m_previous);
    }

private:
    HDC m_dc;
    HGDIOBJ m_previous;
};

// COM for the current thread, for the length of one operation.
class ScopedCom : NonCopyable {
public:
    ScopedCom() : m_result(CoInitialize(nullptr)) {}
    ~ScopedCom() {
        if (SUCCEEDED(m_result)) CoUninitialize();
    }
    bool ok() const { return SUCCEEDED(m_result); }

private:
    HRESULT m_result;
};
