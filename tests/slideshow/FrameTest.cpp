// Frames of an animation drawn from decoded pictures kept between frames (no larger than
// the window), against the same frames drawn the way every frame used to be drawn (each
// picture loaded and decoded whole again and stretched at each draw): the same pixels,
// frame by frame. And the checks that come before
// decoding: picture sizes read from file headers, and picture names kept inside images\.
#include <gtest/gtest.h>
#include <windows.h>

#include <psapi.h>

#include <cstring>
#include <utility>
#include <vector>

#include "SlideTestSupport.h"
#include "slideshow/GdiplusRuntime.h"
#include "slideshow/PictureHeader.h"
#include "slideshow/SlideCache.h"
#include "slideshow/SlideImage.h"
#include "slideshow/SlidePaths.h"
#include "slideshow/SlideView.h"

namespace {

// A 650 x 380 frame in memory, as the screen's 32-bit pixels.
class Frame {
public:
    // Creates a memory DC and a DIB section of the window's size, selects the section into the DC
    // and keeps the DC's original object so it can be put back. Both frames of a comparison start
    // from the same bytes.
    Frame() : m_dc(CreateCompatibleDC(nullptr)) {
        BITMAPINFO info = {};
        // A negative height makes the DIB top-down. At 32 bits per pixel each row is already a
        // multiple of 4 bytes, so the pixel memory has no padding and Size() covers it exactly.
        info.bmiHeader = {sizeof info.bmiHeader, SlideView::kWidth, -SlideView::kHeight, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        m_bitmap = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &m_bits, nullptr, 0);
        m_old = SelectObject(m_dc, m_bitmap);
        std::memset(m_bits, 0x80, Size());  // the dialog's grey, more or less
    }
    // The section is selected out of the DC before it is deleted, because GDI does not delete a
    // bitmap that is still selected into a DC.
    ~Frame() {
        SelectObject(m_dc, m_old);
        DeleteObject(m_bitmap);
        DeleteDC(m_dc);
    }
    HDC dc() const { return m_dc; }
    // The byte count of the pixel memory: 650 x 380 x 4 = 988000 bytes, with no row padding at 32
    // bits.
    size_t Size() const { return size_t(SlideView::kWidth) * SlideView::kHeight * 4; }
    // GDI may batch drawing calls, so GdiFlush makes sure the last draws have reached the DIB's
    // memory before memcmp reads it. The comparison covers every byte, the fourth byte of each
    // pixel included.
    bool SameAs(const Frame& other) const {
        GdiFlush();
        return std::memcmp(m_bits, other.m_bits, Size()) == 0;
    }
    COLORREF Pixel(int x, int y) const { return GetPixel(m_dc, x, y); }

private:
    HDC m_dc;
    HBITMAP m_bitmap;
    // The DC's original bitmap, restored in the destructor.
    HGDIOBJ m_old;
    // Memory owned by the DIB section; it is valid only while m_bitmap exists.
    void* m_bits = nullptr;
};

// The way every draw decoded its picture before pictures were kept: GDI+ read the file
// into a 24-bit DIB, or a 32-bit one premultiplied for pictures with alpha.
class DecodeAsBefore {
public:
    // GetModuleHandleW neither loads gdiplus.dll nor takes a reference on it, so the lookup
    // depends on a GdiplusUser keeping the DLL loaded. When the lookup fails, m_fromFile stays
    // null and every Load returns false.
    DecodeAsBefore() {
        HMODULE gdiplus = GetModuleHandleW(L"gdiplus.dll");  // loaded by a GdiplusUser
        m_fromFile = reinterpret_cast<decltype(m_fromFile)>(
            reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipCreateBitmapFromFile")));
    }
    // Decodes the whole file at its own size. GDI+ writes the pixels straight into a DIB section
    // in the chosen format: 32-bit ARGB when the format or the flags report alpha, otherwise
    // 24-bit RGB. Alpha pictures are then premultiplied for GdiAlphaBlend. Load returns false for
    // an empty path, when the export is missing, when the file cannot be opened, or when the
    // pixels cannot be read. width, height and alpha are set only on success.
    bool Load(const GdiplusApi* api, const std::wstring& path, DecodedPicture* picture) const {
        using namespace Gdiplus;
        GpBitmap* image = nullptr;
        // The empty path is tested first, so no call into GDI+ is made for it. A refused name
        // whose PicturePath is empty therefore draws nothing.
        if (path.empty() || !m_fromFile || m_fromFile(path.c_str(), &image) != Ok || !image) return false;
        UINT width = 0, height = 0;
        api->getImageWidth(image, &width);
        api->getImageHeight(image, &height);
        PixelFormat format = 0;
        UINT flags = 0;
        api->getImagePixelFormat(image, &format);
        api->getImageFlags(image, &flags);
        // Either source of alpha picks the 32-bit path. A PNG whose pixel format has no alpha bit
        // but whose flags carry ImageFlagsHasAlpha is still treated as transparent.
        const bool alpha = (format & (PixelFormatAlpha | PixelFormatPAlpha)) != 0 || (flags & ImageFlagsHasAlpha) != 0;
        BITMAPINFO info = {};
        // The layout must match the Stride and PixelFormat given to bitmapLockBits below, because
        // GDI+ fills this DIB's memory as if it had that layout.
        info.bmiHeader = {sizeof info.bmiHeader, LONG(width), -LONG(height), 1, WORD(alpha ? 32 : 24), BI_RGB, 0, 0, 0, 0, 0};
        void* bits = nullptr;
        picture->bitmap.reset(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0));
        GpRect all(0, 0, INT(width), INT(height));
        BitmapData data = {};
        data.Width = width;
        data.Height = height;
        // 24-bit DIB rows are padded to a multiple of 4 bytes. For width 650: 650 x 3 = 1950, plus
        // 3 is 1953, and masking with ~3 gives 1952. 32-bit rows need no padding.
        data.Stride = INT(alpha ? width * 4 : (width * 3 + 3) & ~3u);
        // PixelFormat32bppARGB is straight, not premultiplied, alpha, which is why the loop below
        // premultiplies it. 24bppRGB lies in memory as blue, green, red, the same order a DIB
        // uses.
        data.PixelFormat = alpha ? PixelFormat32bppARGB : PixelFormat24bppRGB;
        data.Scan0 = bits;
        // ImageLockModeUserInputBuf makes GDI+ convert into data.Scan0, the DIB's memory, instead
        // of a buffer of its own. With a read lock, the pixels are there as soon as the lock
        // succeeds.
        const bool read = api->bitmapLockBits(image, &all, ImageLockModeRead | ImageLockModeUserInputBuf,
                                              data.PixelFormat, &data) == Ok;
        // The unlock is made only after a successful lock. The GpBitmap is disposed on both paths
        // before the failure return, so a failed read does not keep the image.
        if (read) api->bitmapUnlockBits(image, &data);
        api->disposeImage(image);
        if (!read) return false;
        // The loop condition includes alpha, so for 24-bit pictures it runs zero times. Otherwise
        // it walks every 4-byte pixel in turn.
        uint8_t* pixel = static_cast<uint8_t*>(bits);
        for (size_t i = 0; alpha && i < size_t(width) * height; ++i, pixel += 4)
            for (int c = 0; c < 3; ++c) pixel[c] = static_cast<uint8_t>(pixel[c] * pixel[3] / 255);
        picture->width = int(width);
        picture->height = int(height);
        picture->alpha = alpha;
        return true;
    }

private:
    // Null until the constructor finds the export.
    decltype(&Gdiplus::DllExports::GdipCreateBitmapFromFile) m_fromFile = nullptr;
};

// One frame's draw, the old way: load and decode the whole file, stretch all of it to
// the window's size, let it go.
void DrawLoadingEachTime(const GdiplusApi* api, HDC dc, const std::wstring& path, int x) {
    // A fresh decode for every call. The decoded picture is released when the function returns. A
    // failed load returns without drawing, so the frame keeps what it had.
    DecodedPicture picture;
    if (!DecodeAsBefore().Load(api, path, &picture)) return;
    HDC memory = CreateCompatibleDC(dc);
    HGDIOBJ old = SelectObject(memory, picture.bitmap.get());
    // Pictures with alpha are blended over what the frame already holds, with constant alpha 255
    // so that only the per-pixel alpha counts. Opaque pictures replace those pixels.
    if (picture.alpha) {
        BLENDFUNCTION blend = {AC_SRC_OVER, 0, 255, AC_SRC_ALPHA};
        GdiAlphaBlend(dc, x, 0, SlideView::kWidth, SlideView::kHeight, memory, 0, 0, picture.width, picture.height,
                      blend);
    } else {
        // The stretch mode is set on the frame's DC each time instead of relying on whatever mode
        // the DC holds. COLORONCOLOR drops rows and columns when shrinking instead of combining
        // them.
        SetStretchBltMode(dc, COLORONCOLOR);
        StretchBlt(dc, x, 0, SlideView::kWidth, SlideView::kHeight, memory, 0, 0, picture.width, picture.height,
                   SRCCOPY);
    }
    // The picture's bitmap is selected out and the memory DC deleted before the picture goes out
    // of scope and its bitmap is released.
    SelectObject(memory, old);
    DeleteDC(memory);
}

// cache->Get gives null for a picture it cannot provide, such as a missing file. Nothing is drawn
// then, matching the early return of the old path. The picture stays with the cache.
void DrawFromCache(const GdiplusApi* api, SlideCache* cache, HDC dc, const std::wstring& path, int x) {
    const DecodedPicture* picture = cache->Get(api, path);
    if (picture) DrawPicture(dc, *picture, x, 0);
}

// A cache of the given capacity for pictures stretched to the window's 650 x 380.
SlideCache SlidesCache(size_t capacity) {
    return SlideCache(capacity, PictureUse::kStretched, SlideView::kWidth, SlideView::kHeight);
}

// Every step of every animation is drawn twice: once into old by decoding each time, once into
// kept through one shared cache. All bytes of the two frames are compared after each step.
TEST(SlideFrames, KeptPicturesDrawTheSameFramesAsLoadingEachTime) {
    GdiplusUser gdiplus;
    ASSERT_NE(nullptr, gdiplus.api());
    // Opaque, half-transparent (blended over the frame before), stretched, missing and
    // refused pictures, and larger ones kept scaled down to the window (patterns that show
    // any other scaling); the index moves on and back during the animations, as clicks do.
    const std::vector<std::wstring> names = {L"s1.jpg",      L"tint.png",   L"small.png",  L"missing.png",
                                             L"s4.png",      L"..\\images\\s3.jpg", L"s2.png", L"pattern.png",
                                             L"wide.jpg",    L"slide.gif",  L"tint.png",   L"pattern.png"};
    // One cache serves the whole test with the slideshow's capacity, so pictures are reused,
    // pushed out and decoded again as the index moves on and back.
    SlideCache cache = SlidesCache(SlideView::kCachedSlides);
    // Neither frame is cleared between steps. Each step draws over the one before, and
    // half-transparent pictures blend over it, so any difference is carried into later frames.
    Frame old, kept;
    int frames = 0;
    // Starting at 1 keeps start - 1 a valid index. The 12 names give 11 starts, each with two
    // directions: 22 animations.
    for (int start = 1; start < static_cast<int>(names.size()); ++start) {
        for (bool next : {true, false}) {
            // Going on, the incoming slide is start and the leaving one is start - 1. Going back,
            // the incoming slide is start - 1 and the leaving one is start. For start 3 on:
            // current 3, leaving 2.
            int current = next ? start : start - 1;
            const int step = next ? -35 : 35;
            int x = step;
            // There are 19 steps. Going on, x reaches -35 x 19 = -665 at i = 18, and the
            // correction brings it to -650. The leaving picture is then just off the left edge and
            // the incoming one sits at 0. Going back, the same trace gives 665 - 15 = 650.
            for (int i = 0; i <= 18; ++i) {
                if (i == 18) x += next ? 15 : -15;  // 18 x 35 overshoots the width by 15
                // Halfway through animations whose start is 3, 6 or 9, current moves one further,
                // as a click in mid-animation would. The bound keeps current at most 10, so
                // leaving = current + 1 stays within the 12 names when going back.
                if (i == 9 && start % 3 == 0 && current + 1 < static_cast<int>(names.size()) - 1) ++current;
                const int leaving = next ? current - 1 : current + 1;
                // The incoming picture sits one window width beside the leaving one: on the right
                // going on, on the left going back.
                const int otherX = next ? x + SlideView::kWidth : x - SlideView::kWidth;
                // Pass 0 draws the old way into old and pass 1 draws through the cache into kept,
                // both at the same x.
                for (int pass = 0; pass < 2; ++pass) {
                    const bool useCache = pass == 1;
                    HDC dc = useCache ? kept.dc() : old.dc();
                    // "..\\images\\s3.jpg" becomes an empty path, as the names test checks, and
                    // "missing.png" names no file. For these two, both ways must draw nothing
                    // alike.
                    const std::wstring from = PicturePath(names[static_cast<size_t>(leaving)]);
                    const std::wstring to = PicturePath(names[static_cast<size_t>(current)]);
                    if (useCache) {
                        DrawFromCache(gdiplus.api(), &cache, dc, from, x);
                        DrawFromCache(gdiplus.api(), &cache, dc, to, otherX);
                    } else {
                        DrawLoadingEachTime(gdiplus.api(), dc, from, x);
                        DrawLoadingEachTime(gdiplus.api(), dc, to, otherX);
                    }
                }
                ++frames;
                // ASSERT stops at the first frame that differs, since every later frame is drawn
                // over it.
                ASSERT_TRUE(kept.SameAs(old)) << "frame " << i << " of the animation from " << start
                                              << (next ? " on" : " back");
                x += step;
            }
        }
    }
    // 22 animations of 19 steps each.
    EXPECT_EQ(22 * 19, frames);
    // Not all grey: the pictures were drawn at all.
    EXPECT_FALSE(Near(kept.Pixel(325, 100), RGB(0x80, 0x80, 0x80), 2));
}

// What is kept of a picture is no larger than the window: slides scaled down to it (a
// smaller side stays and is stretched when drawn), icons cut to it (drawn at their own
// size, no more of them shows).
TEST(SlideFrames, PicturesAreKeptAtTheSizeTheyAreDrawnAt) {
    GdiplusUser gdiplus;
    struct Case {
        const wchar_t* name;
        PictureUse use;
        SIZE kept;
        SIZE drawn;
    };
    const Case cases[] = {{L"camera.jpg", PictureUse::kStretched, {650, 380}, {650, 380}},
                          {L"pattern.png", PictureUse::kStretched, {650, 380}, {650, 380}},
                          {L"wide.jpg", PictureUse::kStretched, {650, 200}, {650, 380}},
                          {L"small.png", PictureUse::kStretched, {65, 38}, {650, 380}},
                          {L"pattern.png", PictureUse::kOwnSize, {650, 380}, {650, 380}},
                          {L"wide.jpg", PictureUse::kOwnSize, {650, 200}, {650, 200}},
                          {L"small.png", PictureUse::kOwnSize, {65, 38}, {65, 38}}};
    // For each case, the kept size is read from the bitmap itself through GetObjectW, and the
    // drawn size from drawWidth and drawHeight. Stretched pictures are always drawn at 650 x 380.
    // Own-size pictures are drawn at their kept size.
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::wstring(c.name)) + (c.use == PictureUse::kOwnSize ? " own size" : ""));
        DecodedPicture picture;
        ASSERT_TRUE(LoadPicture(gdiplus.api(), PicturePath(c.name), c.use, SlideView::kWidth, SlideView::kHeight,
                                &picture));
        BITMAP bitmap = {};
        // GetObjectW returns 0 when the handle gives no bitmap, so a null bitmap fails here before
        // its sizes are read.
        ASSERT_NE(0, GetObjectW(picture.bitmap.get(), sizeof bitmap, &bitmap));
        EXPECT_EQ(c.kept.cx, bitmap.bmWidth);
        EXPECT_EQ(c.kept.cy, bitmap.bmHeight);
        EXPECT_EQ(c.drawn.cx, picture.drawWidth);
        EXPECT_EQ(c.drawn.cy, picture.drawHeight);
    }
    // Drawn at its own size, the part that shows is the picture's top-left, pixel for pixel.
    DecodedPicture own, whole;
    ASSERT_TRUE(LoadPicture(gdiplus.api(), PicturePath(L"pattern.png"), PictureUse::kOwnSize, SlideView::kWidth,
                            SlideView::kHeight, &own));
    // The whole pattern.png, decoded at its full size the old way, is the reference.
    ASSERT_TRUE(DecodeAsBefore().Load(gdiplus.api(), PicturePath(L"pattern.png"), &whole));
    Frame kept, before;
    DrawPicture(kept.dc(), own, 0, 0);
    HDC memory = CreateCompatibleDC(before.dc());
    HGDIOBJ old = SelectObject(memory, whole.bitmap.get());
    // The frame's bitmap is 650 x 380, so blitting the whole picture at 0, 0 leaves only its
    // top-left 650 x 380 in before.
    BitBlt(before.dc(), 0, 0, whole.width, whole.height, memory, 0, 0, SRCCOPY);
    SelectObject(memory, old);
    DeleteDC(memory);
    EXPECT_TRUE(kept.SameAs(before));
}

TEST(SlideFrames, CacheKeepsOnlyItsCapacity) {
    GdiplusUser gdiplus;
    // Capacity 2: a third picture must push one out.
    SlideCache cache = SlidesCache(2);
    const DecodedPicture* first = cache.Get(gdiplus.api(), PicturePath(L"s1.jpg"));
    ASSERT_NE(nullptr, first);
    // The same address on a second Get means the kept picture was returned, not a new decode.
    EXPECT_EQ(first, cache.Get(gdiplus.api(), PicturePath(L"s1.jpg"))) << "decoded again";
    ASSERT_NE(nullptr, cache.Get(gdiplus.api(), PicturePath(L"s2.png")));
    EXPECT_EQ(first, cache.Get(gdiplus.api(), PicturePath(L"s1.jpg")));
    // A third picture pushes out the one used longest ago (s2.png), not s1.jpg.
    ASSERT_NE(nullptr, cache.Get(gdiplus.api(), PicturePath(L"s3.jpg")));
    // The same address again means s1.jpg was neither dropped nor decoded again when s3.jpg came
    // in.
    EXPECT_EQ(first, cache.Get(gdiplus.api(), PicturePath(L"s1.jpg")));
    // A file that does not exist gives null.
    EXPECT_EQ(nullptr, cache.Get(gdiplus.api(), PicturePath(L"missing.png")));
}

// The bytes of a picture header and the expected outcome of ReadPictureSize. width and height are
// checked only when read is true.
struct HeaderCase {
    const char* name;
    std::string bytes;
    bool read;
    uint32_t width, height;
};

// Lets gtest print a case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const HeaderCase& c) { return out << c.name; }

// The length 16 is passed explicitly because the literal holds NUL bytes that would otherwise end
// it. Width and height follow as 32-bit big-endian values: 650 becomes 00 00 02 8A. png_cut keeps
// 20 bytes, which end right after the width.
std::string Png(uint32_t w, uint32_t h) {
    std::string b("\x89PNG\r\n\x1A\n\0\0\0\x0DIHDR", 16);
    for (uint32_t v : {w, h})
        for (int shift = 24; shift >= 0; shift -= 8) b += static_cast<char>((v >> shift) & 0xFF);
    return b + std::string("\x08\x06\0\0\0", 5);
}

// Builds an image start marker, the given bytes, then a frame segment of the given marker. The
// size comes after three fixed bytes, height first, each 16-bit big-endian: 380 is 01 7C. Ten zero
// bytes follow the size.
std::string Jpeg(const std::string& beforeFrame, char frameMarker, int w, int h) {
    std::string b("\xFF\xD8", 2);
    b += beforeFrame;
    b += std::string("\xFF", 1) + frameMarker + std::string("\0\x11\x08", 3);
    b += static_cast<char>(h >> 8);
    b += static_cast<char>(h & 0xFF);
    b += static_cast<char>(w >> 8);
    b += static_cast<char>(w & 0xFF);
    return b + std::string(10, '\0');
}

// "BM" and 12 zero bytes fill the 14-byte file header, after which the info header's size comes as
// a 32-bit little-endian value. A 12-byte core header takes 16-bit width and height. Other headers
// take 32-bit values written as two's complement: -380 becomes 84 FE FF FF.
std::string Bmp(int headerSize, int32_t w, int32_t h) {
    std::string b = "BM" + std::string(12, '\0');
    auto put32 = [&](uint32_t v) {
        for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    };
    put32(static_cast<uint32_t>(headerSize));
    if (headerSize == 12) {
        b += static_cast<char>(w & 0xFF);
        b += static_cast<char>(w >> 8);
        b += static_cast<char>(h & 0xFF);
        b += static_cast<char>(h >> 8);
    } else {
        put32(static_cast<uint32_t>(w));
        put32(static_cast<uint32_t>(h));
    }
    return b + std::string(40, '\0');
}

// Six signature bytes, then width and height, each 16-bit little-endian: 300 is 2C 01. gif_cut
// keeps 9 bytes, which end one byte into the height.
std::string Gif(int w, int h) {
    std::string b = "GIF89a";
    for (int v : {w, h}) {
        b += static_cast<char>(v & 0xFF);
        b += static_cast<char>(v >> 8);
    }
    return b + std::string(20, '\0');
}

// A TIFF whose first directory gives the width and height as SHORT (3) or LONG (4)
// values, in either byte order, after an entry of another tag.
std::string Tiff(bool little, uint16_t type, uint32_t w, uint32_t h) {
    // The byte-order mark picks how put writes every later value.
    std::string b = little ? "II" : "MM";
    auto put = [&](uint32_t v, int bytes) {
        for (int i = 0; i < bytes; ++i) {
            // Example: with big-endian order, 42 in 2 bytes takes shift 8 and then shift 0, giving
            // 00 2A.
            const int shift = little ? 8 * i : 8 * (bytes - 1 - i);
            b += static_cast<char>((v >> shift) & 0xFF);
        }
    };
    put(42, 2);
    put(8, 4);  // the first directory follows
    put(3, 2);  // entries
    // Each entry is 12 bytes: tag, type, a count of 1, and a 4-byte value field. The whole file is
    // 8 + 2 + 36 + 4 = 50 bytes, so tiff_directory_past_the_end, cut at 20, ends inside the first
    // entry.
    auto entry = [&](uint16_t tag, uint32_t value) {
        put(tag, 2);
        put(type, 2);
        put(1, 4);
        if (type == 3) {
            // A SHORT fills the first two bytes of the four-byte value field, and two zero bytes
            // pad it.
            put(value, 2);
            put(0, 2);
        } else {
            put(value, 4);
        }
    };
    entry(254, 0);  // NewSubfileType
    entry(256, w);
    entry(257, h);
    // A zero offset for the next directory ends the chain.
    put(0, 4);
    return b;
}

// An icon directory; a size of 0 in an entry means 256. png: the first entry's image is
// a PNG of pngW x pngH.
std::string Ico(std::vector<std::pair<int, int>> sizes, uint32_t pngW = 0, uint32_t pngH = 0) {
    // Four fixed bytes, then the entry count as a 16-bit little-endian value whose high byte is
    // always zero.
    std::string b("\0\0\x01\0", 4);
    b += static_cast<char>(sizes.size());
    b += '\0';
    const std::string image = pngW ? Png(pngW, pngH) : std::string(40, '\0');
    // Every entry points at the same image, placed right after the 6-byte header and 16-byte
    // entries. With three entries that is offset 6 + 48 = 54.
    const uint32_t at = 6 + 16 * static_cast<uint32_t>(sizes.size());
    for (const auto& size : sizes) {
        // 256 does not fit in a byte, so callers pass 0 for it.
        b += static_cast<char>(size.first);
        b += static_cast<char>(size.second);
        b += std::string(6, '\0');
        for (uint32_t v : {static_cast<uint32_t>(image.size()), at})
            for (int i = 0; i < 4; ++i) b += static_cast<char>((v >> (8 * i)) & 0xFF);
    }
    return b + image;
}

// The length 18 is passed explicitly because the literal holds NUL bytes.
const std::string kApp0("\xFF\xE0\0\x10JFIF\0\x01\x01\0\0\x01\0\x01\0\0", 18);

class HeaderTable : public testing::TestWithParam<HeaderCase> {};

TEST_P(HeaderTable, GivesTheSize) {
    const HeaderCase& c = GetParam();
    PictureSize size;
    // On failure, the contents of size are not checked.
    EXPECT_EQ(c.read, ReadPictureSize(reinterpret_cast<const uint8_t*>(c.bytes.data()), c.bytes.size(), &size));
    if (c.read) {
        EXPECT_EQ(c.width, size.width);
        EXPECT_EQ(c.height, size.height);
    }
}

// The expectations include these: a negative BMP height gives its magnitude (-380 gives 380), and
// icon entries 16 x 16, 48 x 32 and 32 x 48 give 48 x 48, the largest width and height even from
// different entries. An icon holding a PNG gives the PNG's 1024 over the entry's 256. The name
// lambda turns each case's name into its test name, which gtest requires to be unique and to hold
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeaderTable,
    testing::Values(HeaderCase{"png", Png(650, 380), true, 650, 380},
                    HeaderCase{"png_huge", Png(65535, 65535), true, 65535, 65535},
                    HeaderCase{"png_cut", Png(650, 380).substr(0, 20), false, 0, 0},
                    HeaderCase{"jpeg_after_app0", Jpeg(kApp0, '\xC0', 650, 380), true, 650, 380},
                    HeaderCase{"jpeg_progressive", Jpeg("", '\xC2', 1024, 768), true, 1024, 768},
                    HeaderCase{"jpeg_tables_before_the_frame", Jpeg(std::string("\xFF\xC4\0\x04\0\0", 6), '\xC1', 3, 4),
                               true, 3, 4},
                    HeaderCase{"jpeg_fill_bytes", Jpeg(std::string("\xFF\xFF", 2), '\xC0', 65535, 65535), true, 65535,
                               65535},
                    HeaderCase{"jpeg_scan_before_frame", Jpeg(std::string("\xFF\xDA\0\x02", 4), '\xC0', 5, 5), false, 0, 0},
                    HeaderCase{"jpeg_segment_past_the_end", std::string("\xFF\xD8\xFF\xE0\x7F\xFF", 6), false, 0, 0},
                    HeaderCase{"bmp_info_header", Bmp(40, 650, 380), true, 650, 380},
                    HeaderCase{"bmp_top_down", Bmp(40, 650, -380), true, 650, 380},
                    HeaderCase{"bmp_core_header", Bmp(12, 300, 200), true, 300, 200},
                    HeaderCase{"bmp_negative_width", Bmp(40, -5, 5), false, 0, 0},
                    HeaderCase{"jpeg_stray_byte_between_markers",
                               Jpeg(kApp0 + std::string("\0", 1), '\xC0', 6000, 4000), true, 6000, 4000},
                    HeaderCase{"jpeg_stray_bytes_before_tables",
                               Jpeg(std::string("\x12\x34\xFF\xC4\0\x04\0\0\x00", 9), '\xC1', 8, 9), true, 8, 9},
                    HeaderCase{"gif87", "GIF87a" + Gif(300, 200).substr(6), true, 300, 200},
                    HeaderCase{"gif89", Gif(65535, 2), true, 65535, 2},
                    HeaderCase{"gif_cut", Gif(300, 200).substr(0, 9), false, 0, 0},
                    HeaderCase{"tiff_little_short", Tiff(true, 3, 650, 380), true, 650, 380},
                    HeaderCase{"tiff_big_long", Tiff(false, 4, 8660, 5774), true, 8660, 5774},
                    HeaderCase{"tiff_little_long", Tiff(true, 4, 70000, 3), true, 70000, 3},
                    HeaderCase{"tiff_directory_past_the_end", Tiff(true, 3, 650, 380).substr(0, 20), false, 0, 0},
                    HeaderCase{"ico_largest_entry", Ico({{16, 16}, {48, 32}, {32, 48}}), true, 48, 48},
                    HeaderCase{"ico_zero_is_256", Ico({{0, 0}, {16, 16}}), true, 256, 256},
                    HeaderCase{"ico_png_inside", Ico({{0, 0}}, 1024, 1024), true, 1024, 1024},
                    HeaderCase{"ico_no_entries", Ico({}), false, 0, 0},
                    HeaderCase{"text", "not a picture at all", false, 0, 0},
                    HeaderCase{"empty", "", false, 0, 0}),
    [](const testing::TestParamInfo<HeaderCase>& param) { return std::string(param.param.name); });

// The pairs fence the limit from both sides: 8192 x 8192 is allowed and 8193 x 8192 is not, 65535
// x 1024 is allowed and 65536 x 1 is not, and a zero side is refused.
TEST(PictureLimits, SizesAllowed) {
    // A camera's pictures: 24 and 50 megapixels.
    for (PictureSize size : {PictureSize{650, 380}, PictureSize{6000, 4000}, PictureSize{8660, 5774},
                             PictureSize{8192, 8192}, PictureSize{65535, 1024}})
        EXPECT_TRUE(PictureSizeAllowed(size)) << size.width << " x " << size.height;
    for (PictureSize size : {PictureSize{65536, 1}, PictureSize{8193, 8192}, PictureSize{65535, 65535},
                             PictureSize{0, 380}, PictureSize{650, 0}})
        EXPECT_FALSE(PictureSizeAllowed(size)) << size.width << " x " << size.height;
}

// A PNG that claims 65535 x 65535 pixels (16 GB as a bitmap) in a file of a few bytes is
// refused from its header: the process takes no memory for it.
TEST(PictureLimits, HugePictureIsRefusedBeforeDecoding) {
    const std::string folder = FreshFolder("pictures");
    const std::wstring path = std::wstring(folder.begin(), folder.end()) + L"\\huge.png";
    // The header is followed by 24 more bytes, whose length is passed explicitly because they hold
    // NULs.
    WriteBytes(folder + "\\huge.png", Png(65535, 65535) + std::string("\0\0\0\0IDAT\0\0\0\0\0\0\0\0IEND\xAE\x42\x60\x82", 24));
    GdiplusUser gdiplus;
    PROCESS_MEMORY_COUNTERS before = {}, after = {};
    // PeakPagefileUsage is the most memory the process has committed so far. A decode of the
    // claimed size would raise it far past the 32 MB margin.
    GetProcessMemoryInfo(GetCurrentProcess(), &before, sizeof before);
    DecodedPicture picture;
    EXPECT_FALSE(LoadPicture(gdiplus.api(), path, PictureUse::kStretched, 650, 380, &picture));
    GetProcessMemoryInfo(GetCurrentProcess(), &after, sizeof after);
    EXPECT_LT(after.PeakPagefileUsage, before.PeakPagefileUsage + 32 * 1024 * 1024);
    // A picture within the limits still loads.
    EXPECT_TRUE(LoadPicture(gdiplus.api(), PicturePath(L"s2.png"), PictureUse::kStretched, 650, 380, &picture));
    EXPECT_EQ(650, picture.width);
}

TEST(PictureNames, StayInsideTheImagesFolder) {
    // A separator at the start follows the one after images\ and changes nothing.
    for (const wchar_t* name : {L"a.jpg", L"sub\\a.jpg", L"sub/a.jpg", L"..a.jpg", L"a..jpg", L"a\\..b\\c.png",
                                L"\\x.png", L"/x.png", L"\\sub\\x.png", L"/sub/x.png"})
        EXPECT_TRUE(PictureNameAllowed(name)) << testing::PrintToString(std::wstring(name));
    // Refused names include the empty name, parent steps that leave the folder, drive letters, UNC
    // and device paths, a stream suffix, and segments of dots mixed with spaces or of three dots.
    // "..a.jpg" and "a..jpg" above are allowed, because there ".." is only part of a name.
    for (const wchar_t* name : {L"", L"..\\..\\outside\\x.png", L"../x.png", L"sub\\..\\..\\x.png", L"sub\\..",
                                L"C:\\x.png", L"C:x.png", L"\\\\server\\share\\x.png", L"//server/share/x.png",
                                L"\\/server\\share\\x.png", L"\\\\?\\C:\\x.png", L"\\\\.\\pipe\\x", L"x.png:stream",
                                L". .\\x.png", L".. \\x.png", L"...\\x.png", L"\\..\\x.png"})
        EXPECT_FALSE(PictureNameAllowed(name)) << testing::PrintToString(std::wstring(name));
    // A name that climbs out of the folder gives an empty path even when it would lead back into
    // images.
    EXPECT_EQ(L"", PicturePath(L"..\\images\\s1.jpg"));
}

}  // namespace
