// GDI+ for the slideshow, used through its flat interface. gdiplus.dll is no known DLL
// and on XP lives only side by side, so it is loaded at run time: bound through the
// library's own manifest where Windows keeps it as an assembly, otherwise by full path
// from the system folder. It is started when the first user takes it and shut down
// when the last one lets go, never from the loader lock.
#pragma once

#include <windows.h>

// WIN32_LEAN_AND_MEAN leaves out the COM types the GDI+ headers use.
#include <objidl.h>
#include <gdiplus.h>

#include "framework/Handles.h"

struct GdiplusApi {
    decltype(&Gdiplus::GdiplusStartup) startup;
    decltype(&Gdiplus::GdiplusShutdown) shutdown;
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromStream) createBitmapFromStream;
    decltype(&Gdiplus::DllExports::GdipGetImageWidth) getImageWidth;
    decltype(&Gdiplus::DllExports::GdipGetImageHeight) getImageHeight;
    decltype(&Gdiplus::DllExports::GdipGetImagePixelFormat) getImagePixelFormat;
    decltype(&Gdiplus::DllExports::GdipGetImageFlags) getImageFlags;
    decltype(&Gdiplus::DllExports::GdipBitmapLockBits) bitmapLockBits;
    decltype(&Gdiplus::DllExports::GdipBitmapUnlockBits) bitmapUnlockBits;
    decltype(&Gdiplus::DllExports::GdipDisposeImage) disposeImage;
};

// One user of GDI+: while any exists, GDI+ stays started. Any thread may make or drop
// one; api() is null when GDI+ could not be loaded or started.
class GdiplusUser : NonCopyable {
public:
    GdiplusUser();
    ~GdiplusUser();
    const GdiplusApi* api() const { return m_api; }

private:
    const GdiplusApi* m_api;
};
