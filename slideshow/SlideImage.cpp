#include "slideshow/SlideImage.h"

#include <cstdint>

#include "framework/Handles.h"
#include "slideshow/GdiplusRuntime.h"
#include "slideshow/PictureHeader.h"

namespace {

using namespace Gdiplus;

class ScopedImage : NonCopyable {
public:
    ScopedImage(const GdiplusApi* api, GpBitmap* image) : m_api(api), m_image(image) {}
    ~ScopedImage() {
        if (m_image) m_api->disposeImage(m_image);
    }

private:
    const GdiplusApi* m_api;
    GpBitmap* m_image;
};

bool HasAlpha(const GdiplusApi* api, GpBitmap* image) {
    PixelFormat format = 0;
    UINT flags = 0;
    api->getImagePixelFormat(image, &format);
    api->getImageFlags(image, &flags);
    return (format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0 || (flags & ImageFlagsHasAlpha) != 0;
}

// c * a / 255, rounded down, for each colour byte; alpha stays.
void Premultiply(uint8_t* pixels, size_t count) {
    for (size_t i = 0; i < count; ++i, pixels += 4) {
        const unsigned a = pixels[3];
        for (int c = 0; c < 3; ++c) pixels[c] = static_cast<uint8_t>(pixels[c] * a / 255);
    }
}

// The file's bytes in movable global memory, the form a stream on memory takes.
HGLOBAL ReadFileBytes(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    LARGE_INTEGER size = {};
    if (!file.valid() || !GetFileSizeEx(file.get(), &size) || size.QuadPart <= 0 ||
        static_cast<uint64_t>(size.QuadPart) > kMaxPictureFileBytes)
        return nullptr;
    const DWORD length = static_cast<DWORD>(size.QuadPart);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, length);
    if (!memory) return nullptr;
    void* bytes = GlobalLock(memory);
    DWORD read = 0;
    const bool whole = bytes && ReadFile(file.get(), bytes, length, &read, nullptr) && read == length;
    if (bytes) GlobalUnlock(memory);
    if (whole) return memory;
    GlobalFree(memory);
    return nullptr;
}

// The header's size, checked before anything is decoded.
bool HeaderAllows(HGLOBAL memory, PictureSize* size) {
    const void* bytes = GlobalLock(memory);
    if (!bytes) return false;
    const bool allowed = ReadPictureSize(static_cast<const uint8_t*>(bytes), GlobalSize(memory), size) &&
                         PictureSizeAllowed(*size);
    GlobalUnlock(memory);
    return allowed;
}

class ScopedStream : NonCopyable {
public:
    ScopedStream() = default;
    ~ScopedStream() {
        if (m_stream) m_stream->Release();
    }
    IStream** put() { return &m_stream; }
    IStream* get() const { return m_stream; }

private:
    IStream* m_stream = nullptr;
};

bool Decode(const GdiplusApi* api, const std::wstring& path, DecodedPicture* picture) {
    HGLOBAL memory = ReadFileBytes(path);
    if (!memory) return false;
    ScopedStream stream;  // owns the memory from here
    PictureSize expected;
    if (!HeaderAllows(memory, &expected) || CreateStreamOnHGlobal(memory, TRUE, stream.put()) != S_OK) {
        if (!stream.get()) GlobalFree(memory);
        return false;
    }
    GpBitmap* image = nullptr;
    if (api->createBitmapFromStream(stream.get(), &image) != Ok || !image) return false;
    ScopedImage owner(api, image);
    UINT width = 0, height = 0;
    if (api->getImageWidth(image, &width) != Ok || api->getImageHeight(image, &height) != Ok ||
        width != expected.width || height != expected.height)
        return false;

    // Every picture becomes a 32-bit DIB, the screen's own format: each frame is then
    // copied to the window without converting its pixels (24-bit ones took twice as
    // long). The colours are the same; the fourth byte is alpha or unused.
    const bool alpha = HasAlpha(api, image);
    const PixelFormat format = alpha ? PixelFormat32bppARGB : PixelFormat32bppRGB;
    const UINT stride = width * 4;
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = static_cast<LONG>(width);
    info.bmiHeader.biHeight = -static_cast<LONG>(height);
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    ScopedBitmap bitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
    if (!bitmap || !bits) return false;

    // GDI+ writes straight into the DIB's rows.
    GpRect all(0, 0, static_cast<INT>(width), static_cast<INT>(height));
    BitmapData data = {};
    data.Width = width;
    data.Height = height;
    data.Stride = static_cast<INT>(stride);
    data.PixelFormat = format;
    data.Scan0 = bits;
    if (api->bitmapLockBits(image, &all, ImageLockModeRead | ImageLockModeUserInputBuf, format, &data) != Ok)
        return false;
    api->bitmapUnlockBits(image, &data);

    picture->alpha = alpha;
    if (alpha) Premultiply(static_cast<uint8_t*>(bits), static_cast<size_t>(width) * height);
    picture->width = static_cast<int>(width);
    picture->height = static_cast<int>(height);
    picture->bitmap.reset(bitmap.release());
    return true;
}

}  // namespace

bool LoadPicture(const GdiplusApi* api, const std::wstring& path, DecodedPicture* picture) {
    return api && !path.empty() && Decode(api, path, picture);
}

void DrawPicture(HDC dc, const DecodedPicture& picture, int x, int y, int width, int height) {
    if (width == 0) width = picture.width;
    if (height == 0) height = picture.height;
    MemoryDC memory(dc);
    ScopedSelect select(memory.get(), picture.bitmap.get());
    if (picture.alpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, x, y, width, height, memory.get(), 0, 0, picture.width, picture.height, blend);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, width, height, memory.get(), 0, 0, picture.width, picture.height, SRCCOPY);
    }
}

bool DrawPictureFile(const GdiplusApi* api, HWND target, const std::wstring& path, int x, int y, int width,
                     int height) {
    DecodedPicture picture;
    if (!LoadPicture(api, path, &picture)) return false;
    WindowDC window(target);
    if (window.get()) DrawPicture(window.get(), picture, x, y, width, height);
    return true;
}
