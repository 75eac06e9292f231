/*
 * Checks the setup program's artwork by loading each resource from the test executable's own
 * module. Each listed bitmap must load at its listed size, and its stored header must give the
 * listed bit depth. The skin key colour may appear only near corners, and in the rounded
 * backgrounds it must fill all four corner pixels but not the edge midpoints. The hand cursor must
 * be monochrome with its hot spot at the fingertip, and the setup icon group must hold exact 16,
 * 32 and 48 pixel images. Bitmap and ScreenDC release their GDI handles when a test leaves scope,
 * including after a failed ASSERT.
 */
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "resources/setup/setup_ids.h"

// The artwork as setup loads it: linked in from the generated resource lines, read back
// through the same user and GDI calls the skinned windows use.

namespace {

// Expected properties of one bitmap resource: the width and height LoadBitmapW must report, and
// the bit depth stored in the resource's own header.
struct BitmapCase {
    int id;
    LONG width;
    LONG height;
    WORD bits;
    bool rounded;  // a window background whose corners carry the skin colour key
};

// Both bitmap tests loop over this whole table, so a bitmap is checked only once it has a row
// here; rows with rounded false must contain no key colour at all.
const BitmapCase kBitmaps[] = {
    {IDB_WIZARD_BACKGROUND, 550, 385, 24, true},
    {IDB_TITLE_SEPARATOR, 2, 28, 24, false},
    {IDB_STEP_UNDERLINE, 38, 2, 24, false},
    {IDB_HEADING_RULE, 396, 2, 24, false},
    {IDB_PROGRESS_FILL, 483, 8, 24, false},
    {IDB_MINIMISE, 22, 22, 24, false},
    {IDB_MINIMISE_HOVER, 22, 22, 24, false},
    {IDB_CLOSE, 22, 22, 24, false},
    {IDB_CLOSE_HOVER, 22, 22, 24, false},
    {IDB_BUTTON, 60, 21, 24, false},
    {IDB_BUTTON_HOVER, 60, 21, 24, false},
    {IDB_MSG_BACKGROUND, 207, 132, 24, true},
    {IDB_MSG_CLOSE, 37, 18, 24, false},
    {IDB_MSG_CLOSE_HOVER, 37, 18, 24, false},
    {IDB_MSG_BUTTON, 48, 19, 24, false},
    {IDB_MSG_BUTTON_HOVER, 48, 19, 24, false},
    {IDB_MSG_ICON_NOTICE, 36, 36, 24, false},
    {IDB_MSG_ICON_QUESTION, 36, 36, 24, false},
    {IDB_MSG_ICON_ERROR, 36, 36, 24, false},
};

// Colour key that only the corners of the rounded backgrounds may contain; it is stored in
// COLORREF order and converted before pixels are compared.
const COLORREF kSkinKey = RGB(255, 0, 0);

// Owns an HBITMAP and deletes it on scope exit, so an ASSERT that returns early from a loop still
// frees it. A null handle from a failed load is allowed and skipped, and copying is deleted so
// that two owners never delete the same handle.
class Bitmap {
public:
    explicit Bitmap(HBITMAP handle) : m_handle(handle) {}
    ~Bitmap() {
        if (m_handle) DeleteObject(m_handle);
    }
    Bitmap(const Bitmap&) = delete;
    Bitmap& operator=(const Bitmap&) = delete;
    HBITMAP get() const { return m_handle; }

private:
    HBITMAP m_handle;
};

// Borrows the screen's device context for GetDIBits and releases it on scope exit; it is
// non-copyable for the same reason as Bitmap.
class ScreenDC {
public:
    ScreenDC() : m_dc(GetDC(nullptr)) {}
    ~ScreenDC() { ReleaseDC(nullptr, m_dc); }
    ScreenDC(const ScreenDC&) = delete;
    ScreenDC& operator=(const ScreenDC&) = delete;
    HDC get() const { return m_dc; }

private:
    HDC m_dc;
};

// Top-down 0x00RRGGBB pixels of a loaded bitmap.
std::vector<uint32_t> Pixels(HBITMAP bitmap, LONG width, LONG height) {
    // The requested format is 32 bits per pixel whatever the bitmap's own depth, so each pixel
    // fills one uint32_t. The negative height asks for rows top-down, which makes pixels[y * width
    // + x] the pixel at (x, y).
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height);
    ScreenDC screen;
    // GetDIBits returns the number of scan lines copied; anything short of the full height empties
    // the vector, which callers treat as failure through ASSERT_FALSE(pixels.empty()).
    if (GetDIBits(screen.get(), bitmap, 0, height, pixels.data(), &info, DIB_RGB_COLORS) != height)
        pixels.clear();
    // With BI_RGB the top byte of a 32-bit pixel carries no colour, so it is cleared to make
    // comparisons against 0x00RRGGBB values exact.
    for (uint32_t& p : pixels) p &= 0xFFFFFF;
    return pixels;
}

// Returns a pointer straight into the module's raw resource data, or null when no resource of that
// type and id exists. The tests use it to read header fields that the loaded handle does not keep,
// passing type 2 (bitmap) or 3 (icon image); the pointer needs no freeing.
const BITMAPINFOHEADER* ResourceHeader(LPCWSTR type, int id) {
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(id), type);
    if (!found) return nullptr;
    return static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, found)));
}

}  // namespace

TEST(Artwork, EveryBitmapLoadsWithItsSizeAndDepth) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.id);
        Bitmap bitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.id)));
        ASSERT_NE(nullptr, bitmap.get());
        BITMAP info = {};
        ASSERT_TRUE(GetObjectW(bitmap.get(), sizeof info, &info));
        EXPECT_EQ(c.width, info.bmWidth);
        EXPECT_EQ(c.height, info.bmHeight);
        // LoadBitmapW gives a device-dependent bitmap whose reported depth can follow the display,
        // so the stored depth is read from the resource header instead.
        const BITMAPINFOHEADER* header = ResourceHeader(MAKEINTRESOURCEW(2), c.id);
        ASSERT_NE(nullptr, header);
        EXPECT_EQ(c.bits, header->biBitCount);
    }
}

TEST(Artwork, SkinKeyOnlyInTheCornersOfTheBackgrounds) {
    for (const BitmapCase& c : kBitmaps) {
        SCOPED_TRACE(c.id);
        Bitmap bitmap(LoadBitmapW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(c.id)));
        std::vector<uint32_t> pixels = Pixels(bitmap.get(), c.width, c.height);
        ASSERT_FALSE(pixels.empty());
        // COLORREF is 0x00BBGGRR, the DIB pixels 0x00RRGGBB: pure red reads 0xFF0000.
        const uint32_t key = (GetRValue(kSkinKey) << 16) | (GetGValue(kSkinKey) << 8) | GetBValue(kSkinKey);
        // Indexes the top-down rows produced by Pixels.
        auto at = [&](LONG x, LONG y) { return pixels[static_cast<size_t>(y) * c.width + x]; };
        int keyed = 0;
        for (LONG y = 0; y < c.height; ++y) {
            for (LONG x = 0; x < c.width; ++x) {
                if (at(x, y) != key) continue;
                ++keyed;
                // dx and dy are the distances to the nearest vertical and horizontal edge. For
                // example, in the 550 wide background x = 547 gives dx = 550 - 1 - 547 = 2. A key
                // pixel passes only if it lies within 12 pixels of both edges, that is inside a 12
                // by 12 corner square.
                const LONG dx = x < c.width / 2 ? x : c.width - 1 - x;
                const LONG dy = y < c.height / 2 ? y : c.height - 1 - y;
                EXPECT_TRUE(dx < 12 && dy < 12) << "key colour at " << x << "," << y;
            }
        }
        if (!c.rounded) {
            EXPECT_EQ(0, keyed);
            continue;
        }
        // Rounded backgrounds need more than four keyed pixels, so the corners hold a curve rather
        // than single dots. The edge midpoints must not be key, which rules out an image whose
        // whole border is keyed.
        EXPECT_GT(keyed, 4);
        for (LONG x : {0L, c.width - 1})
            for (LONG y : {0L, c.height - 1}) EXPECT_EQ(key, at(x, y)) << x << "," << y;
        EXPECT_NE(key, at(c.width / 2, 0));
        EXPECT_NE(key, at(0, c.height / 2));
    }
}

TEST(Artwork, HandCursorPointsWithItsFingertip) {
    HCURSOR cursor = LoadCursorW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(IDC_HAND_POINTER));
    ASSERT_NE(nullptr, cursor);
    ICONINFO info = {};
    ASSERT_TRUE(GetIconInfo(cursor, &info));
    // GetIconInfo returns new bitmaps that the caller must delete; wrapping both frees them, and a
    // null colour bitmap is fine because Bitmap skips null.
    Bitmap mask(info.hbmMask);
    Bitmap colour(info.hbmColor);
    EXPECT_FALSE(info.fIcon);
    EXPECT_EQ(6u, info.xHotspot);
    EXPECT_EQ(0u, info.yHotspot);
    EXPECT_EQ(nullptr, colour.get()) << "a monochrome cursor has no colour bitmap";
    BITMAP bits = {};
    ASSERT_TRUE(GetObjectW(mask.get(), sizeof bits, &bits));
    // A monochrome cursor's mask stacks the AND mask above the XOR mask, so a 32 by 32 cursor
    // reports a height of 64.
    EXPECT_EQ(32, bits.bmWidth);
    EXPECT_EQ(64, bits.bmHeight);
    // The AND half is clear (drawn) at the hot spot.
    std::vector<uint32_t> pixels = Pixels(mask.get(), 32, 64);
    ASSERT_FALSE(pixels.empty());
    // pixels[6] is (6, 0), the hot spot, in the AND half; pixels[0] is the top-left corner, which
    // must be transparent, with the AND bit set and read as white.
    EXPECT_EQ(0u, pixels[6]);
    EXPECT_EQ(0xFFFFFFu, pixels[0]);
}

TEST(Artwork, IconHasExactImagesOfSixteenThirtyTwoAndFortyEight) {
    HMODULE module = GetModuleHandleW(nullptr);
    // Type 14 is the icon group directory. LookupIconIdFromDirectoryEx picks from it the id of the
    // type 3 image that best fits each size, so a missing size yields another image and fails the
    // width check.
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(IDI_SETUP), MAKEINTRESOURCEW(14));
    ASSERT_NE(nullptr, group);
    auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, group)));
    for (int size : {16, 32, 48}) {
        SCOPED_TRACE(size);
        int id = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
        const BITMAPINFOHEADER* header = ResourceHeader(MAKEINTRESOURCEW(3), id);
        ASSERT_NE(nullptr, header);
        EXPECT_EQ(size, header->biWidth);
        // Icon image headers count the AND mask in the height, so an exact n pixel image stores
        // 2n.
        EXPECT_EQ(2 * size, header->biHeight);
        EXPECT_EQ(32, header->biBitCount);
        HICON icon = static_cast<HICON>(
            LoadImageW(module, MAKEINTRESOURCEW(IDI_SETUP), IMAGE_ICON, size, size, LR_DEFAULTCOLOR));
        ASSERT_NE(nullptr, icon);
        DestroyIcon(icon);
    }
}
