#include "slideshow/SlideImage.h"

#include <algorithm>
#include <cstdint>
#include <vector>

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

// Locks the whole of image for reading, and unlocks it when done: as 24-bit pixels when
// the decoder holds them so (a JPEG's), read where they lie, so that no second copy of a
// large picture is made; otherwise as 32-bit ones, with alpha when the picture has it.
class LockedPixels : NonCopyable {
public:
    LockedPixels(const GdiplusApi* api, GpBitmap* image, UINT width, UINT height, bool alpha)
        : m_api(api), m_image(image) {
        using namespace Gdiplus;
        PixelFormat native = 0;
        api->getImagePixelFormat(image, &native);
        const PixelFormat format =
            alpha ? PixelFormat32bppARGB : native == PixelFormat24bppRGB ? PixelFormat24bppRGB : PixelFormat32bppRGB;
        GpRect part(0, 0, static_cast<INT>(width), static_cast<INT>(height));
        m_locked = api->bitmapLockBits(image, &part, ImageLockModeRead, format, &m_data) == Ok;
    }
    ~LockedPixels() {
        if (m_locked) m_api->bitmapUnlockBits(m_image, &m_data);
    }
    bool ok() const { return m_locked && m_data.Scan0; }
    // Row y's first byte; the pixels are 3 or 4 bytes each (blue, green, red, then alpha
    // or unused).
    const uint8_t* Row(UINT y) const {
        return static_cast<const uint8_t*>(m_data.Scan0) + static_cast<ptrdiff_t>(y) * m_data.Stride;
    }
    int PixelBytes() const { return m_data.PixelFormat == PixelFormat24bppRGB ? 3 : 4; }

private:
    const GdiplusApi* m_api;
    GpBitmap* m_image;
    Gdiplus::BitmapData m_data = {};
    bool m_locked = false;
};

ScopedBitmap CreateTopDownDib(int width, int height, void** bits) {
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return ScopedBitmap(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, bits, nullptr, 0));
}

// For each of to pixels, the one of from pixels that GDI's own stretch (COLORONCOLOR, as
// the frames are drawn) takes: read back from a stretch of a line of numbered pixels,
// across for the columns or down for the rows, so that no second full-size copy of a
// picture is made to scale it. Empty on failure.
std::vector<UINT> StretchMap(UINT from, UINT to, bool down) {
    std::vector<UINT> map;
    if (from == to) {
        for (UINT i = 0; i < to; ++i) map.push_back(i);
        return map;
    }
    void* fromBits = nullptr;
    void* toBits = nullptr;
    const int fromWidth = down ? 1 : static_cast<int>(from), fromHeight = down ? static_cast<int>(from) : 1;
    const int toWidth = down ? 1 : static_cast<int>(to), toHeight = down ? static_cast<int>(to) : 1;
    ScopedBitmap line = CreateTopDownDib(fromWidth, fromHeight, &fromBits);
    ScopedBitmap scaled = CreateTopDownDib(toWidth, toHeight, &toBits);
    if (!line || !scaled || !fromBits || !toBits) return map;
    uint32_t* numbers = static_cast<uint32_t*>(fromBits);
    for (UINT i = 0; i < from; ++i) numbers[i] = i;
    {
        MemoryDC source(nullptr), target(nullptr);
        ScopedSelect selectSource(source.get(), line.get());
        ScopedSelect selectTarget(target.get(), scaled.get());
        SetStretchBltMode(target.get(), COLORONCOLOR);
        if (!StretchBlt(target.get(), 0, 0, toWidth, toHeight, source.get(), 0, 0, fromWidth, fromHeight, SRCCOPY))
            return map;
        GdiFlush();
    }
    const uint32_t* taken = static_cast<const uint32_t*>(toBits);
    for (UINT i = 0; i < to; ++i) {
        const UINT index = taken[i] & 0xFFFFFF;
        if (index >= from) return std::vector<UINT>();
        map.push_back(index);
    }
    return map;
}

bool Decode(const GdiplusApi* api, const std::wstring& path, PictureUse use, int boundWidth, int boundHeight,
            DecodedPicture* picture) {
    HGLOBAL memory = ReadFileBytes(path);
    if (!memory) return false;
    ScopedStream stream;  // owns the memory from here
    PictureSize header;
    if (!HeaderAllows(memory, &header) || CreateStreamOnHGlobal(memory, TRUE, stream.put()) != S_OK) {
        if (!stream.get()) GlobalFree(memory);
        return false;
    }
    GpBitmap* image = nullptr;
    if (api->createBitmapFromStream(stream.get(), &image) != Ok || !image) return false;
    ScopedImage owner(api, image);
    UINT width = 0, height = 0;
    // The header's size bounds what was decoded (an icon's is its largest image's).
    if (api->getImageWidth(image, &width) != Ok || api->getImageHeight(image, &height) != Ok || width == 0 ||
        height == 0 || width > header.width || height > header.height)
        return false;

    // Kept as a 32-bit DIB, the screen's own format: each frame is then copied to the
    // window without converting its pixels. The fourth byte is alpha or unused.
    const bool alpha = HasAlpha(api, image);
    const int keptWidth = static_cast<int>(std::min<UINT>(width, static_cast<UINT>(boundWidth)));
    const int keptHeight = static_cast<int>(std::min<UINT>(height, static_cast<UINT>(boundHeight)));
    const bool stretched = use == PictureUse::kStretched;
    // A picture drawn at its own size is read only as far as it can show.
    const int sourceWidth = stretched ? static_cast<int>(width) : keptWidth;
    const int sourceHeight = stretched ? static_cast<int>(height) : keptHeight;
    void* bits = nullptr;
    ScopedBitmap bitmap = CreateTopDownDib(keptWidth, keptHeight, &bits);
    if (!bitmap || !bits) return false;
    {
        LockedPixels pixels(api, image, width, height, alpha);
        if (!pixels.ok()) return false;
        // Scaled down as a stretched draw of the whole picture scales it, pixel for pixel,
        // read straight from the decoder's rows.
        const std::vector<UINT> columns =
            StretchMap(static_cast<UINT>(sourceWidth), static_cast<UINT>(keptWidth), false);
        const std::vector<UINT> rows = StretchMap(static_cast<UINT>(sourceHeight), static_cast<UINT>(keptHeight), true);
        if (columns.size() != static_cast<size_t>(keptWidth) || rows.size() != static_cast<size_t>(keptHeight))
            return false;
        const int pixelBytes = pixels.PixelBytes();
        uint8_t* out = static_cast<uint8_t*>(bits);
        for (int y = 0; y < keptHeight; ++y) {
            const uint8_t* row = pixels.Row(rows[static_cast<size_t>(y)]);
            for (int x = 0; x < keptWidth; ++x, out += 4) {
                const uint8_t* in = row + static_cast<size_t>(columns[static_cast<size_t>(x)]) * pixelBytes;
                out[0] = in[0];
                out[1] = in[1];
                out[2] = in[2];
                out[3] = pixelBytes == 4 ? in[3] : 0;
            }
        }
    }
    picture->alpha = alpha;
    if (alpha) Premultiply(static_cast<uint8_t*>(bits), static_cast<size_t>(keptWidth) * keptHeight);
    picture->width = keptWidth;
    picture->height = keptHeight;
    picture->drawWidth = stretched ? boundWidth : keptWidth;
    picture->drawHeight = stretched ? boundHeight : keptHeight;
    picture->bitmap.reset(bitmap.release());
    return true;
}

// One picture is decoded at a time in the process, so that at most one full picture is
// in memory.
CriticalSection& DecodeLock() {
    static CriticalSection lock;
    return lock;
}

}  // namespace

bool LoadPicture(const GdiplusApi* api, const std::wstring& path, PictureUse use, int boundWidth, int boundHeight,
                 DecodedPicture* picture) {
    if (!api || path.empty() || boundWidth <= 0 || boundHeight <= 0) return false;
    ScopedLock lock(DecodeLock());
    return Decode(api, path, use, boundWidth, boundHeight, picture);
}

void DrawPicture(HDC dc, const DecodedPicture& picture, int x, int y) {
    MemoryDC memory(dc);
    ScopedSelect select(memory.get(), picture.bitmap.get());
    if (picture.alpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, x, y, picture.drawWidth, picture.drawHeight, memory.get(), 0, 0, picture.width,
                      picture.height, blend);
    } else {
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, y, picture.drawWidth, picture.drawHeight, memory.get(), 0, 0, picture.width,
                   picture.height, SRCCOPY);
    }
}
