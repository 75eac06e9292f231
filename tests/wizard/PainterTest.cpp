// The wizard's painter, drawn into a memory device context and read back pixel by
// pixel. The pieces whose geometry is checked (bar fill, heading rule, underline) are
// replaced by bitmaps of one colour that appears nowhere else.
#include <gtest/gtest.h>

#include <windows.h>

#include <set>
#include <string>
#include <utility>
#include <vector>

#include "framework/Handles.h"
#include "framework/Module.h"
#include "skin/SkinDraw.h"
#include "wizard/WizardPainter.h"

namespace {

const int kWidth = 550, kHeight = 385;
// Marker colours for the replaced pieces; each is matched exactly, so any other drawing in one of
// these colours would spoil the geometry checks.
const COLORREF kFillMark = RGB(13, 250, 77);
const COLORREF kRuleMark = RGB(250, 13, 177);
const COLORREF kUnderlineMark = RGB(77, 13, 250);

// Returns a screen-compatible bitmap filled with one colour, owned by the caller; the scoped
// selection is undone before the memory DC goes, leaving the bitmap free to be selected elsewhere.
HBITMAP SolidBitmap(int width, int height, COLORREF colour) {
    WindowDC screen(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(screen.get(), width, height);
    MemoryDC dc(screen.get());
    ScopedSelect select(dc.get(), bitmap);
    RECT all{0, 0, width, height};
    ScopedBrush brush(CreateSolidBrush(colour));
    FillRect(dc.get(), &all, brush.get());
    return bitmap;
}

HFONT MakeBoldFont() {
    // 12 high, 6 wide and bold; the same font is handed to the painter and used to measure the
    // heading, so the measured width matches the drawn one.
    return CreateFontW(12, 6, 0, 0, FW_BOLD, FALSE, FALSE, FALSE, 0, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                       DEFAULT_QUALITY, FF_SWISS, L"宋体");
}

// The whole window painted once, then read back as 32-bit pixels.
class PaintedWindow {
public:
    explicit PaintedWindow(const WizardView& view) : m_bold(MakeBoldFont()) {
        m_art.Load(ThisModule());
        // The bar fill is 483 by 8, the rule 396 by 2 and the underline 38 by 2; the expected
        // rectangles in the tests follow from these sizes.
        m_art.progress.reset(SolidBitmap(483, 8, kFillMark));
        m_art.rule.reset(SolidBitmap(396, 2, kRuleMark));
        m_art.underline.reset(SolidBitmap(38, 2, kUnderlineMark));
        WindowDC screen(nullptr);
        OffscreenBuffer buffer(screen.get(), kWidth, kHeight);
        const RECT layout{0, 0, kWidth, kHeight};
        // A white ground first, so pixels the painter leaves alone read as white.
        FillRect(buffer.dc(), &layout, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        PaintWizard(buffer.dc(), layout, view, m_art, m_bold.get());
        SIZE heading{};
        {
            ScopedSelect font(buffer.dc(), m_bold.get());
            const std::wstring text = Heading(view.page);
            GetTextExtentPoint32W(buffer.dc(), text.c_str(), static_cast<int>(text.size()), &heading);
        }
        m_heading = heading;

        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = kWidth;
        info.bmiHeader.biHeight = -kHeight;  // top-down
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        // One DWORD per pixel, row by row, so pixel (x, y) sits at y * kWidth + x.
        m_pixels.resize(static_cast<size_t>(kWidth) * kHeight);
        HBITMAP shown = static_cast<HBITMAP>(GetCurrentObject(buffer.dc(), OBJ_BITMAP));
        EXPECT_EQ(kHeight, GetDIBits(buffer.dc(), shown, 0, kHeight, m_pixels.data(), &info, DIB_RGB_COLORS));
    }

    static std::wstring Heading(int page) {
        const wchar_t* headings[3] = {L"选择程序安装目录", L"安装状态", L"完成状态"};
        // The page must be 0, 1 or 2.
        return headings[page];
    }

    COLORREF at(int x, int y) const {
        const DWORD p = m_pixels[static_cast<size_t>(y) * kWidth + x];
        // A 32-bit DIB pixel holds blue in the low byte and red in bits 16 to 23, so the channels
        // are put back into COLORREF order.
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }

    // Every pixel of exactly this colour.
    std::set<std::pair<int, int>> PixelsOf(COLORREF colour) const {
        std::set<std::pair<int, int>> found;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                if (at(x, y) == colour) found.insert({x, y});
        return found;
    }

    SIZE heading() const { return m_heading; }

private:
    WizardArt m_art;
    ScopedFont m_bold;
    SIZE m_heading{};
    std::vector<DWORD> m_pixels;
};

// Half-open: left and top are included, right and bottom are not, so Rect(27, 317, 31, 325) is 4
// by 8 pixels.
std::set<std::pair<int, int>> Rect(int left, int top, int right, int bottom) {
    std::set<std::pair<int, int>> pixels;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) pixels.insert({x, y});
    return pixels;
}

WizardView View(int page, int progress = 0, bool failed = false) {
    WizardView view;
    view.page = page;
    view.progress = progress;
    view.failed = failed;
    view.title = L"Kestrane-安装向导";
    view.productName = L"Kestrane";
    view.titleButtons[0] = POINT{499, 2};
    view.titleButtons[1] = POINT{525, 2};
    return view;
}

TEST(WizardPainter, ArtLoadsFromTheResources) {
    WizardArt art;
    EXPECT_TRUE(art.Load(ThisModule()));
}

TEST(WizardPainter, ProgressBarWidths) {
    const struct {
        int progress;
        int width;
    } cases[] = {{0, 0}, {1, 4}, {50, 241}, {100, 483}, {150, 483}, {-5, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.progress);
        PaintedWindow window(View(1, c.progress));
        // The fill covers x 27 .. 27+width-1 on the bitmap's 8 rows, 317 to 324.
        EXPECT_EQ(Rect(27, 317, 27 + c.width, 325), window.PixelsOf(kFillMark));
        // The frame and the white inside around it.
        const COLORREF frame = RGB(168, 168, 168);
        for (POINT p : {POINT{25, 315}, POINT{512, 315}, POINT{512, 326}, POINT{25, 326}, POINT{300, 315},
                        POINT{300, 326}, POINT{25, 320}, POINT{512, 320}})
            EXPECT_EQ(frame, window.at(p.x, p.y)) << p.x << "," << p.y;
        EXPECT_EQ(RGB(255, 255, 255), window.at(26, 316));
        EXPECT_EQ(RGB(255, 255, 255), window.at(510, 324));
        // Only a partial fill leaves a white pixel just past its end.
        if (c.width < 483) {
            EXPECT_EQ(RGB(255, 255, 255), window.at(27 + c.width, 320));
        }
    }
}

TEST(WizardPainter, NoBarOutsideTheInstallingPage) {
    for (int page : {0, 2}) {
        PaintedWindow window(View(page, 50));
        EXPECT_TRUE(window.PixelsOf(kFillMark).empty()) << page;
        // No frame colour at the bar's corner shows that no frame was drawn either.
        EXPECT_NE(RGB(168, 168, 168), window.at(25, 315)) << page;
    }
}

TEST(WizardPainter, HeadingRuleStartsTenPixelsAfterTheTextOnItsMiddleRow) {
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        PaintedWindow window(View(page, 30));
        const SIZE text = window.heading();
        ASSERT_GT(text.cx, 0);
        // A heading 12 pixels high gives row (500 + 12) / 2 - 1 = 255.
        const int row = (500 + text.cy) / 2 - 1;
        // One pixel high, from 35 + text width up to (not including) 530.
        EXPECT_EQ(Rect(35 + text.cx, row, 530, row + 1), window.PixelsOf(kRuleMark));
    }
}

TEST(WizardPainter, StepUnderlineUnderTheCurrentStep) {
    for (int page = 0; page < 3; ++page) {
        SCOPED_TRACE(page);
        PaintedWindow window(View(page));
        // The 38-pixel underline moves 50 pixels per page: page 0 covers x 19 to 56, page 1 covers
        // 69 to 106, always on rows 69 and 70.
        EXPECT_EQ(Rect(19 + 50 * page, 69, 57 + 50 * page, 71), window.PixelsOf(kUnderlineMark));
    }
}

TEST(WizardPainter, ChevronsBetweenTheSteps) {
    const COLORREF grey = RGB(51, 51, 51);
    PaintedWindow window(View(0));
    for (int offset : {0, 50}) {
        SCOPED_TRACE(offset);
        // (60,53) -> (64,57) -> (59,62), the end point itself left out.
        for (POINT p : {POINT{60, 53}, POINT{61, 54}, POINT{62, 55}, POINT{63, 56}, POINT{64, 57}, POINT{63, 58},
                        POINT{62, 59}, POINT{61, 60}, POINT{60, 61}})
            EXPECT_EQ(grey, window.at(p.x + offset, p.y)) << p.x + offset << "," << p.y;
        // The end point is left out because a GDI line never draws its last point.
        EXPECT_NE(grey, window.at(59 + offset, 62));
        EXPECT_NE(grey, window.at(62 + offset, 57));  // inside the chevron's angle
    }
}

// Page 2 of a failed installation: its own text in the completion text's place,
// the rest of the window as after a success.
TEST(WizardPainter, FailedInstallationTextReplacesTheCompletionText) {
    PaintedWindow success(View(2)), failure(View(2, 100, true));
    // Every differing pixel must lie inside x 25 to 449, y 275 to 292, and more than 50 must
    // differ, so the failure text is really drawn there.
    int differing = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            if (success.at(x, y) == failure.at(x, y)) continue;
            ++differing;
            EXPECT_TRUE(x >= 25 && x < 450 && y >= 275 && y < 293) << x << "," << y;
        }
    EXPECT_GT(differing, 50);
}

// The window's background with its red corners comes first, the title over it.
TEST(WizardPainter, BackgroundAndTitleBand) {
    PaintedWindow window(View(0));
    // Opposite corners of the window.
    EXPECT_EQ(RGB(255, 0, 0), window.at(0, 0));
    EXPECT_EQ(RGB(255, 0, 0), window.at(549, 384));
    // The title band is blue; the title's strokes are dark.
    int dark = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 10; x < 300; ++x) {
            const COLORREF c = window.at(x, y);
            // Counts pixels darker than 60 in every channel across x 10 to 299 on the first 30
            // rows.
            dark += GetRValue(c) < 60 && GetGValue(c) < 60 && GetBValue(c) < 60;
        }
    EXPECT_GT(dark, 30) << "no title text";
}

}  // namespace
