// The uninstaller's painter, drawn into a memory device context and read back pixel by
// pixel at the coordinates of its layout, against the bitmaps it draws from.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "framework/Module.h"
#include "resources/uninstall/uninstall_ids.h"
#include "skin/SkinDraw.h"
#include "tests/skin/SkinTestSupport.h"
#include "uninstall/UninstallPainter.h"

namespace {

// The painted picture's size, which is also the size the artwork test requires of bitmap 166.
const int kWidth = 550;
const int kHeight = 385;
const COLORREF kWhite = RGB(255, 255, 255);
// The grey of the progress bar's one-pixel border, as the progress test reads it on all four
// edges.
const COLORREF kFrame = RGB(168, 168, 168);

// A half-open rectangle: left and top are inside, right and bottom are not, so {25, 325, 513, 337}
// covers columns 25 to 512 and rows 325 to 336.
struct Box {
    int left, top, right, bottom;
    bool contains(int x, int y) const { return x >= left && x < right && y >= top && y < bottom; }
};

// One painted picture of the window.
class Picture {
public:
    // Draws into an offscreen buffer the size of the window, filled white first, with the artwork
    // loaded from this module; any pixel the painter leaves untouched reads back as white.
    Picture(int page, int progress, bool incomplete = false) : m_screen(nullptr), m_buffer(m_screen.get(), kWidth, kHeight) {
        m_art.Load(ThisModule());
        // The bold font goes to the painter through the view and is owned by m_bold, so it lives
        // as long as the picture.
        m_bold.reset(CreateFontW(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                                 CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, L"宋体"));
        RECT all{0, 0, kWidth, kHeight};
        ScopedBrush white(CreateSolidBrush(kWhite));
        FillRect(dc(), &all, white.get());
        const UninstallView view{L"Kestrane卸载向导", L"Kestrane", page, progress, incomplete, m_bold.get()};
        PaintUninstallWindow(dc(), kWidth, m_art, view);
    }
    HDC dc() const { return m_buffer.dc(); }
    // Reads from the buffer's DC, so pixels are checked as painted, with nothing composed on
    // screen.
    COLORREF at(int x, int y) const { return GetPixel(dc(), x, y); }
    // Saves the picture as a 24-bit BMP, for a look by eye.
    void Save(const char* name) const;

private:
    // Declared before m_buffer on purpose: members are built in declaration order, and m_buffer is
    // built from m_screen's DC.
    WindowDC m_screen;
    OffscreenBuffer m_buffer;
    UninstallArt m_art;
    ScopedFont m_bold;
};

void Picture::Save(const char* name) const {
    BITMAPINFOHEADER header = {};
    header.biSize = sizeof header;
    header.biWidth = kWidth;
    header.biHeight = kHeight;
    header.biPlanes = 1;
    header.biBitCount = 24;
    // Each BMP row is padded to a multiple of 4 bytes: 550 * 3 = 1650 bytes, rounded up to 1652.
    const int stride = (kWidth * 3 + 3) & ~3;
    std::vector<unsigned char> rows(static_cast<size_t>(stride) * kHeight);
    // The bitmap selected into the buffer's DC is the one holding the painted picture.
    HBITMAP bitmap = static_cast<HBITMAP>(GetCurrentObject(dc(), OBJ_BITMAP));
    BITMAPINFO info = {};
    info.bmiHeader = header;
    GetDIBits(dc(), bitmap, 0, kHeight, rows.data(), &info, DIB_RGB_COLORS);
    BITMAPFILEHEADER file = {};
    file.bfType = 0x4D42;
    // The pixel rows follow the two headers directly, at byte 14 + 40 = 54.
    file.bfOffBits = sizeof file + sizeof header;
    file.bfSize = file.bfOffBits + static_cast<DWORD>(rows.size());
    FILE* out = fopen(name, "wb");
    // ASSERT_NE in a void function ends Save here if the file cannot be opened, so no write is
    // made through a null FILE*.
    ASSERT_NE(nullptr, out) << name;
    fwrite(&file, sizeof file, 1, out);
    fwrite(&header, sizeof header, 1, out);
    fwrite(rows.data(), 1, rows.size(), out);
    fclose(out);
}

// Every pixel of a bitmap resource equals the picture at the given place.
void ExpectBitmapAt(const Picture& picture, UINT id, int left, int top, int width, int height) {
    // The first differing pixel ends the check, and its coordinates are reported with it.
    BitmapPixels bitmap(id);
    ASSERT_TRUE(bitmap.loaded()) << id;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            ASSERT_EQ(bitmap.at(x, y), picture.at(left + x, top + y))
                << "bitmap " << id << " pixel " << x << "," << y;
}

// Scans the half-open box row by row and stops at the first pixel that passes the test.
bool AnyPixelIn(const Picture& picture, const Box& box, bool (*test)(COLORREF)) {
    for (int y = box.top; y < box.bottom; ++y)
        for (int x = box.left; x < box.right; ++x)
            if (test(picture.at(x, y))) return true;
    return false;
}

bool NearWhite(COLORREF c) { return GetRValue(c) >= 235 && GetGValue(c) >= 235 && GetBValue(c) >= 235; }
bool NearBlack(COLORREF c) { return GetRValue(c) <= 40 && GetGValue(c) <= 40 && GetBValue(c) <= 40; }
// Equal channels allow only neutral grey, so coloured or white text pixels do not count as grey
// text.
bool DarkGrey(COLORREF c) {
    return GetRValue(c) <= 110 && GetRValue(c) == GetGValue(c) && GetGValue(c) == GetBValue(c);
}

// Pixels that differ from the background bitmap lie inside the given boxes only.
void ExpectChangesOnlyIn(const Picture& picture, const std::vector<Box>& boxes) {
    // Every pixel is compared with the background bitmap; a pixel that differs must fall inside at
    // least one of the boxes, and the first one that does not ends the test with its place.
    BitmapPixels background(IDB_UNINSTALL_BACKGROUND);
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (picture.at(x, y) == background.at(x, y)) continue;
            bool allowed = false;
            for (const Box& box : boxes) allowed = allowed || box.contains(x, y);
            ASSERT_TRUE(allowed) << "pixel " << x << "," << y << " changed outside the layout";
        }
}

// Drawn on every page: the two dividers and the title.
const std::vector<Box> kFrameParts = {{522, 2, 524, 30}, {496, 2, 498, 30}, {10, 0, 300, 30}};

// Returns a copy with more boxes appended, so the shared frame list stays the same for every test.
std::vector<Box> With(std::vector<Box> boxes, std::initializer_list<Box> more) {
    boxes.insert(boxes.end(), more);
    return boxes;
}

struct ProgressCase {
    int progress;
    // Exclusive end of the fill: equal to 27 when nothing is filled.
    int fillEnd;  // first column after the fill
};

class ProgressBar : public ::testing::TestWithParam<ProgressCase> {};

// The border is checked at rows 325 and 336 and columns 25 and 512; inside it, only rows 327 to
// 334 from column 27 up to fillEnd carry the fill, and the rest of rows 326 to 334 and columns 26
// to 510 must be white.
TEST_P(ProgressBar, FillsFromColumn27ToItsEndInsideTheWhiteFrame) {
    const ProgressCase& c = GetParam();
    Picture picture(1, c.progress);
    BitmapPixels fill(IDB_UNINSTALL_PROGRESS);
    for (int x = 25; x <= 512; ++x) {
        EXPECT_EQ(kFrame, picture.at(x, 325)) << "top edge " << x;
        EXPECT_EQ(kFrame, picture.at(x, 336)) << "bottom edge " << x;
    }
    for (int y = 325; y <= 336; ++y) {
        EXPECT_EQ(kFrame, picture.at(25, y)) << "left edge " << y;
        EXPECT_EQ(kFrame, picture.at(512, y)) << "right edge " << y;
    }
    for (int y = 326; y <= 334; ++y)
        for (int x = 26; x <= 510; ++x) {
            const bool filled = y >= 327 && y <= 334 && x >= 27 && x < c.fillEnd;
            // Pixel (x, y) is compared with the fill bitmap at (x - 27, y - 327), so the fill is
            // drawn unscaled from its left edge.
            ASSERT_EQ(filled ? fill.at(x - 27, y - 327) : kWhite, picture.at(x, y))
                << "progress " << c.progress << " pixel " << x << "," << y;
        }
}

// The expected ends fit 27 + 483 * progress / 100, truncated: 1 gives 27 + 4 = 31, 50 gives 27 +
// 241 = 268, 93 gives 27 + 449 = 476, and 100 gives 510.
INSTANTIATE_TEST_SUITE_P(Page1, ProgressBar,
                         ::testing::Values(ProgressCase{0, 27}, ProgressCase{1, 31}, ProgressCase{50, 268},
                                           ProgressCase{93, 476}, ProgressCase{100, 510}));

// Page 1 at 50 percent; Save writes page1.bmp into the current directory for a look by eye.
TEST(Painter, RemovingPageShowsItsStepsHeadingAndStatusInTheirPlaces) {
    Picture picture(1, 50);
    picture.Save("page1.bmp");
    ExpectBitmapAt(picture, IDB_UNINSTALL_DIVIDER, 522, 2, 2, 28);
    ExpectBitmapAt(picture, IDB_UNINSTALL_DIVIDER, 496, 2, 2, 28);
    ExpectBitmapAt(picture, IDB_UNINSTALL_STEP_UNDERLINE, 19, 69, 38, 2);
    ExpectBitmapAt(picture, IDB_UNINSTALL_STATUS_RULE, 80, 270, 396, 2);
    // The chevron: (60,53) to (64,57) to (59,62), the last point left out.
    const POINT chevron[] = {{60, 53}, {62, 55}, {64, 57}, {63, 58}, {61, 60}, {60, 61}};
    // On this page the chevron is RGB(51, 51, 51); on the finish page the same points are RGB(96,
    // 96, 96).
    for (const POINT& p : chevron) EXPECT_EQ(RGB(51, 51, 51), picture.at(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(AnyPixelIn(picture, {25, 46, 50, 70}, NearWhite)) << "卸载 in white";
    EXPECT_TRUE(AnyPixelIn(picture, {75, 46, 100, 70}, DarkGrey)) << "完成 in grey";
    EXPECT_TRUE(AnyPixelIn(picture, {25, 295, 350, 313}, DarkGrey)) << "the removing text";
    EXPECT_TRUE(AnyPixelIn(picture, {25, 262, 80, 280}, DarkGrey)) << "卸载状态";
    EXPECT_TRUE(AnyPixelIn(picture, {10, 0, 300, 30}, NearBlack)) << "the title";
    // The allowed boxes are the step labels, the underline, the chevron, the status texts, the
    // rule and the whole progress bar from column 25 to 512.
    ExpectChangesOnlyIn(picture, With(kFrameParts, {{25, 46, 50, 70}, {19, 69, 57, 71}, {59, 53, 65, 63},
                                                    {75, 46, 100, 70}, {25, 295, 350, 313}, {25, 262, 80, 280},
                                                    {80, 270, 476, 272}, {25, 325, 513, 337}}));
}

// On page 2 the underline moves from x = 19 to x = 69, and the bar's box is not in the allowed
// list, so the bar area must match the background.
TEST(Painter, FinishPageMovesTheStepAndShowsTheDoneTextWithoutABar) {
    Picture picture(2, 100);
    picture.Save("page2.bmp");
    ExpectBitmapAt(picture, IDB_UNINSTALL_STEP_UNDERLINE, 69, 69, 38, 2);
    ExpectBitmapAt(picture, IDB_UNINSTALL_STATUS_RULE, 80, 270, 396, 2);
    const POINT chevron[] = {{60, 53}, {64, 57}, {60, 61}};
    for (const POINT& p : chevron) EXPECT_EQ(RGB(96, 96, 96), picture.at(p.x, p.y)) << p.x << "," << p.y;
    EXPECT_TRUE(AnyPixelIn(picture, {75, 46, 100, 70}, NearWhite)) << "完成 in white";
    EXPECT_FALSE(AnyPixelIn(picture, {25, 46, 50, 70}, NearWhite)) << "卸载 no longer white";
    EXPECT_TRUE(AnyPixelIn(picture, {25, 305, 450, 323}, NearBlack)) << "the done text in black";
    EXPECT_TRUE(AnyPixelIn(picture, {25, 262, 80, 280}, DarkGrey)) << "完成状态";
    ExpectChangesOnlyIn(picture, With(kFrameParts, {{75, 46, 100, 70}, {69, 69, 107, 71}, {59, 53, 65, 63},
                                                    {25, 46, 50, 70}, {25, 305, 450, 323}, {25, 262, 80, 280},
                                                    {80, 270, 476, 272}}));
}

TEST(Painter, AnIncompleteRemovalSaysSoOnTheFinishPage) {
    EXPECT_EQ(L"部分文件未能删除，请关闭Kestrane后再次运行卸载程序。", IncompleteRemovalText(L"Kestrane"));
    // The two pictures differ only in the incomplete flag, so every pixel that differs must lie in
    // the done-text box.
    Picture done(2, 100), incomplete(2, 100, true);
    incomplete.Save("page2-incomplete.bmp");
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            if (done.at(x, y) != incomplete.at(x, y)) {
                ASSERT_TRUE((Box{25, 305, 450, 323}.contains(x, y))) << x << "," << y;
                ++differing;
            }
    // More than 100 changed pixels shows that a different text was drawn, not a single stray
    // pixel.
    EXPECT_GT(differing, 100);
    EXPECT_TRUE(AnyPixelIn(incomplete, {25, 305, 450, 323}, NearBlack));
}

TEST(Painter, AnyOtherPageDrawsOnlyTheFrame) {
    // Pages 1 and 2 are the only ones with content; 0, 3 and -1 may change only the dividers and
    // the title.
    for (int page : {0, 3, -1}) {
        Picture picture(page, 50);
        ExpectChangesOnlyIn(picture, kFrameParts);
        ExpectBitmapAt(picture, IDB_UNINSTALL_DIVIDER, 522, 2, 2, 28);
    }
}

// The artwork the window needs, at the sizes it is laid out for.
TEST(Artwork, EveryBitmapHasItsSizeAndTheBackgroundsTheirKeyedCorners) {
    struct Case {
        UINT id;
        int width, height;
    };
    // Resources are named by number; 166 must match the 550 by 385 window, and the 483 by 8 entry
    // has the size of the progress fill area (columns 27 to 509, rows 327 to 334).
    const Case cases[] = {{166, 550, 385}, {163, 2, 28},  {142, 22, 22}, {133, 22, 22}, {139, 22, 22},
                          {140, 22, 22},   {136, 60, 21}, {135, 60, 21}, {162, 38, 2},  {161, 396, 2},
                          {145, 483, 8},   {151, 207, 132}, {153, 37, 18}, {152, 37, 18}, {149, 48, 19},
                          {150, 48, 19},   {154, 36, 36}, {158, 36, 36}, {155, 36, 36}};
    for (const Case& c : cases) {
        ScopedBitmap bitmap(LoadBitmapW(ThisModule(), MAKEINTRESOURCEW(c.id)));
        ASSERT_TRUE(bitmap) << c.id;
        const SIZE size = BitmapSize(bitmap.get());
        EXPECT_EQ(c.width, size.cx) << c.id;
        EXPECT_EQ(c.height, size.cy) << c.id;
    }
    // Bitmaps 166 and 151 must hold SkinColourKey in all four corners.
    for (UINT id : {166u, 151u}) {
        BitmapPixels pixels(id);
        // The temporary ScopedBitmap lives until the end of the full expression, so BitmapSize
        // reads it before it is freed.
        const SIZE size = BitmapSize(ScopedBitmap(LoadBitmapW(ThisModule(), MAKEINTRESOURCEW(id))).get());
        for (POINT corner : {POINT{0, 0}, POINT{size.cx - 1, 0}, POINT{0, size.cy - 1}, POINT{size.cx - 1, size.cy - 1}})
            EXPECT_EQ(SkinColourKey, pixels.at(corner.x, corner.y)) << id;
    }
    for (UINT id : {IDI_UNINSTALL_FILE, IDI_UNINSTALL_WINDOW}) EXPECT_NE(nullptr, LoadIconW(ThisModule(), MAKEINTRESOURCEW(id)));
    EXPECT_NE(nullptr, LoadCursorW(ThisModule(), MAKEINTRESOURCEW(130)));
}

// The file icon and the window icon are one picture: both groups name the same three
// images (16, 32 and 48 pixels), which the program carries once.
TEST(Artwork, BothIconGroupsShareOneSetOfImages) {
    HMODULE module = ThisModule();
    std::vector<int> named[2];
    int n = 0;
    for (UINT group : {IDI_UNINSTALL_FILE, IDI_UNINSTALL_WINDOW}) {
        // Resource type 14 is RT_GROUP_ICON, an icon group's directory of images.
        HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(group), MAKEINTRESOURCEW(14));
        ASSERT_NE(nullptr, found) << group;
        auto* directory = static_cast<BYTE*>(LockResource(LoadResource(module, found)));
        for (int size : {16, 32, 48}) {
            // Picks from the directory the image id that best fits a size by size icon; type 3,
            // looked up next, is RT_ICON.
            const int image = LookupIconIdFromDirectoryEx(directory, TRUE, size, size, LR_DEFAULTCOLOR);
            HRSRC bits = FindResourceW(module, MAKEINTRESOURCEW(image), MAKEINTRESOURCEW(3));
            ASSERT_NE(nullptr, bits) << group << " " << size;
            // Only the width is compared, because an icon image's header stores twice the height.
            EXPECT_EQ(size, static_cast<const BITMAPINFOHEADER*>(LockResource(LoadResource(module, bits)))->biWidth);
            named[n].push_back(image);
        }
        ++n;
    }
    // Both groups must name the same image ids, in the order 16, 32, 48.
    EXPECT_EQ(named[0], named[1]);
    int images = 0;
    EnumResourceNamesW(module, MAKEINTRESOURCEW(3),
                       [](HMODULE, LPCWSTR, LPWSTR, LONG_PTR count) -> BOOL { ++*reinterpret_cast<int*>(count); return TRUE; },
                       reinterpret_cast<LONG_PTR>(&images));
    // Counting every RT_ICON resource in the module shows that exactly three images are carried,
    // with none beyond the shared set.
    EXPECT_EQ(3, images);
}

}  // namespace
