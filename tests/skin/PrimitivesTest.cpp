// The drawing primitives, drawn into memory device contexts and read back pixel by pixel.
#include <gtest/gtest.h>

#include "framework/Handles.h"
#include "skin/SkinDraw.h"

namespace {

// The default canvas fill; every pixel a primitive must not touch is expected to still be white.
const COLORREF kWhite = RGB(255, 255, 255);
// The background for the keyed tests; it must show through wherever the bitmap holds the colour
// key.
const COLORREF kGreen = RGB(0, 200, 0);

// A memory canvas filled with one colour.
class Canvas {
public:
    // `m_screen` is declared before `m_buffer`, and members are initialised in declaration order,
    // so the screen DC exists before the buffer is made from it.
    Canvas(int width, int height, COLORREF fill = kWhite) : m_screen(nullptr), m_buffer(m_screen.get(), width, height) {
        RECT all{0, 0, width, height};
        ScopedBrush brush(CreateSolidBrush(fill));
        FillRect(dc(), &all, brush.get());
    }
    HDC dc() const { return m_buffer.dc(); }
    // Reads straight from the buffer's memory DC, with no copy.
    COLORREF at(int x, int y) const { return GetPixel(dc(), x, y); }

private:
    WindowDC m_screen;
    OffscreenBuffer m_buffer;
};

// A bitmap whose pixel (x, y) is colour(x, y).
HBITMAP MakeBitmap(int width, int height, COLORREF (*colour)(int, int)) {
    WindowDC screen(nullptr);
    // The bitmap is made compatible with the screen DC. One compatible with a fresh memory DC
    // would be monochrome, which is why the screen DC is used. The caller owns the returned
    // bitmap; each test wraps it in a ScopedBitmap.
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), width, height);
    MemoryDC dc(screen.get());
    ScopedSelect select(dc.get(), bitmap);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) SetPixelV(dc.get(), x, y, colour(x, y));
    return bitmap;
}

COLORREF Blue(int, int) { return RGB(0, 0, 255); }
// Red grows by 5 per column, so columns 0 to 39 have distinct colours (red 0 to 195), and a tile
// that starts at the wrong offset shows up.
COLORREF ColumnShade(int x, int) { return RGB(x * 5, 100, 200); }
// 4x4 with key-red corners.
COLORREF KeyedCorners(int x, int y) {
    // The four corner pixels hold the colour key; every other pixel has a colour different from
    // the key and from its neighbours.
    bool corner = (x == 0 || x == 3) && (y == 0 || y == 3);
    return corner ? SkinColourKey : RGB(10 * x, 20 * y, 90);
}

struct RuleCase {
    int from, to, y;
    // Covered pixels are expected only on row `y`, in the inclusive span
    // firstCovered..lastCovered.
    int firstCovered, lastCovered;  // lastCovered < firstCovered: nothing drawn
};

class RuleTest : public ::testing::TestWithParam<RuleCase> {};

TEST_P(RuleTest, CoversExactlyItsRowSpan) {
    const RuleCase& c = GetParam();
    Canvas canvas(600, 300);
    ScopedBitmap rule(MakeBitmap(10, 2, Blue));
    POINT end{c.to, c.y + 7};  // the end point's y plays no part
    // The rule bitmap is 10x2, but only row `y` may change: the rows around it, including y + 1,
    // must stay white. For the status rule this stretches the bitmap over the 447 pixels from 83
    // to 529; `to` itself is not covered.
    DrawBitmapAt(canvas.dc(), rule.get(), POINT{c.from, c.y}, &end);
    for (int y = c.y - 3; y <= c.y + 3; ++y)
        for (int x = 0; x < 600; ++x) {
            bool covered = y == c.y && x >= c.firstCovered && x <= c.lastCovered;
            ASSERT_EQ(covered ? RGB(0, 0, 255) : kWhite, canvas.at(x, y)) << "x " << x << " y " << y;
        }
}

// Zero-length and backwards spans expect nothing drawn, which is encoded as lastCovered -1 being
// below firstCovered 0.
INSTANTIATE_TEST_SUITE_P(DrawBitmapAt, RuleTest,
                         ::testing::Values(RuleCase{83, 530, 255, 83, 529},  // the status rule
                                           RuleCase{0, 5, 10, 0, 4},         // shorter than the bitmap
                                           RuleCase{40, 40, 10, 0, -1},      // zero length
                                           RuleCase{50, 20, 10, 0, -1}));    // backwards

// At (10, 20) the 7x5 bitmap must cover x 10..16 and y 20..24 exactly, with each column keeping
// its own shade.
TEST(DrawBitmapAt, WithoutEndCopiesTheBitmapAtItsSize) {
    Canvas canvas(50, 50);
    ScopedBitmap bitmap(MakeBitmap(7, 5, ColumnShade));
    DrawBitmapAt(canvas.dc(), bitmap.get(), POINT{10, 20});
    for (int y = 0; y < 50; ++y)
        for (int x = 0; x < 50; ++x) {
            bool inside = x >= 10 && x < 17 && y >= 20 && y < 25;
            ASSERT_EQ(inside ? ColumnShade(x - 10, 0) : kWhite, canvas.at(x, y)) << x << "," << y;
        }
}

struct TileCase {
    RECT rect;
    const char* what;
};

class TileTest : public ::testing::TestWithParam<TileCase> {};

// A 40x6 bitmap tiled: every pixel of the rectangle's span, full bitmap height,
// shows column (x - left) mod 40; nothing else changes.
TEST_P(TileTest, RepeatsAndCutsAtTheRightEdge) {
    const TileCase& c = GetParam();
    Canvas canvas(200, 40);
    ScopedBitmap bitmap(MakeBitmap(40, 6, ColumnShade));
    TileBitmapH(canvas.dc(), bitmap.get(), c.rect);
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 200; ++x) {
            // The height comes from the bitmap, not from rect.bottom. For rect {10,5,35,7}, rows
            // 5..10 are expected even though the bottom is 7, and for {10,5,130,30} rows 11..29
            // stay white.
            bool inside = x >= c.rect.left && x < c.rect.right && y >= c.rect.top && y < c.rect.top + 6;
            // Example: in rect {10,5,130,30}, x = 95 lies 85 pixels in, so it shows column 85 % 40
            // = 5.
            COLORREF expected = inside ? ColumnShade((x - c.rect.left) % 40, 0) : kWhite;
            ASSERT_EQ(expected, canvas.at(x, y)) << c.what << " at " << x << "," << y;
        }
}

INSTANTIATE_TEST_SUITE_P(TileBitmapH, TileTest,
                         ::testing::Values(TileCase{{10, 5, 35, 7}, "narrower than the bitmap"},
                                           TileCase{{10, 5, 130, 30}, "three copies, the last cut"},
                                           TileCase{{10, 5, 90, 6}, "exactly two copies"},
                                           TileCase{{10, 5, 10, 30}, "empty"},
                                           TileCase{{60, 5, 20, 30}, "negative width"}));

// A pop-up window whose client area is 80x80, for the stretch target size.
class ClientWindow {
public:
    // A popup STATIC with no border styles, so its 80x80 window is also its client area. It is
    // never shown; only its client size is used.
    ClientWindow() : m_hwnd(CreateWindowExW(0, L"STATIC", L"", WS_POPUP, 0, 0, 80, 80, nullptr, nullptr, nullptr, nullptr)) {}
    ~ClientWindow() { DestroyWindow(m_hwnd); }
    HWND get() const { return m_hwnd; }

private:
    HWND m_hwnd;
};

TEST(StretchBitmapKeyed, StretchesToTheClientSizeAndLeavesKeyPixelsAlone) {
    ClientWindow window;
    Canvas canvas(120, 120, kGreen);
    ScopedBitmap bitmap(MakeBitmap(4, 4, KeyedCorners));
    StretchBitmapKeyed(canvas.dc(), bitmap.get(), POINT{10, 20}, window.get());
    for (int y = 0; y < 120; ++y)
        for (int x = 0; x < 120; ++x) {
            COLORREF expected = kGreen;
            if (x >= 10 && x < 90 && y >= 20 && y < 100) {
                // The 4x4 bitmap is stretched to 80x80, so each source pixel becomes a 20x20
                // block. Pixel (35, 85), for example, maps to source (1, 3), which is RGB(10, 60,
                // 90). The key-coloured corner blocks are expected to stay green.
                COLORREF source = KeyedCorners((x - 10) / 20, (y - 20) / 20);
                if (source != SkinColourKey) expected = source;
            }
            ASSERT_EQ(expected, canvas.at(x, y)) << x << "," << y;
        }
}

TEST(DrawTransparent, KeepsTheTargetUnderKeyPixelsAndLeavesTheBitmapAlone) {
    ScopedBitmap bitmap(MakeBitmap(4, 4, KeyedCorners));
    // The same bitmap is drawn again on a fresh canvas, so any change the first call made to the
    // bitmap would show up in the second round.
    for (int round = 0; round < 2; ++round) {  // a second paint looks the same as the first
        Canvas canvas(10, 10, kGreen);
        DrawTransparent(canvas.dc(), bitmap.get(), RECT{3, 2, 7, 6}, SkinColourKey);
        for (int y = 0; y < 10; ++y)
            for (int x = 0; x < 10; ++x) {
                COLORREF expected = kGreen;
                if (x >= 3 && x < 7 && y >= 2 && y < 6 && KeyedCorners(x - 3, y - 2) != SkinColourKey)
                    expected = KeyedCorners(x - 3, y - 2);
                ASSERT_EQ(expected, canvas.at(x, y)) << "round " << round << " at " << x << "," << y;
            }
    }
}

TEST(PaintBufferedBackground, StartsWhiteAndReachesTheTargetInOneBlit) {
    Canvas target(30, 30, kGreen);
    // The callback marks one pixel of the buffer. The expectation is a white buffer copied exactly
    // over {0,0,20,10}: (19,9) is white, while (20,9) and (19,10), just outside, stay green. TRUE
    // is expected back, the value WM_ERASEBKGND uses for "erased".
    BOOL erased = PaintBufferedBackground(target.dc(), RECT{0, 0, 20, 10}, [](HDC dc) { SetPixelV(dc, 5, 5, RGB(1, 2, 3)); });
    EXPECT_TRUE(erased);
    EXPECT_EQ(RGB(1, 2, 3), target.at(5, 5));
    EXPECT_EQ(kWhite, target.at(19, 9));
    EXPECT_EQ(kGreen, target.at(20, 9));
    EXPECT_EQ(kGreen, target.at(19, 10));
}

}  // namespace
