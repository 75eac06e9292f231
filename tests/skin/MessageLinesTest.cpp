// Line breaking of the message dialog: 220 pixels, at most two lines.
#include <gtest/gtest.h>

#include <string>

#include "framework/Handles.h"
#include "skin/MessageLines.h"

namespace {

// Every character 10 pixels wide: 22 fit on a line.
int TenPixelsEach(const std::wstring& text) { return static_cast<int>(text.size()) * 10; }

// Builds a string of one repeated character, so the cases below can name text by its pixel width.
std::wstring Repeat(wchar_t c, size_t count) { return std::wstring(count, c); }

// `count` is the number of lines expected, and `first` and `second` are the expected lines;
// `second` is empty when only one line is expected.
struct SplitCase {
    const char* what;
    int kind;
    std::wstring text;
    int count;
    std::wstring first;
    std::wstring second;
};

class SplitTest : public ::testing::TestWithParam<SplitCase> {};

// Uses the overload that takes a measuring function, so each case depends only on character counts
// and not on any font.
TEST_P(SplitTest, Lines) {
    const SplitCase& c = GetParam();
    MessageLines lines = SplitMessageLines(c.kind, c.text, TenPixelsEach);
    EXPECT_EQ(c.count, lines.count) << c.what;
    EXPECT_EQ(c.first, lines.first) << c.what;
    EXPECT_EQ(c.second, lines.second) << c.what;
}

// Each of these fills exactly one 220-pixel line at 10 pixels a character, so `a22 + b22` is the
// longest text that still fits in two lines.
const std::wstring a22 = Repeat(L'a', 22), b22 = Repeat(L'b', 22);

// Worked case for kind 0: 15 'a', a line feed and 15 'b' make 31 characters, or 310 px. The line
// feed is measured like any other character, so the first line takes 22 of them (15 'a', the line
// feed and 6 'b') and the 9 'b' left over go to the second line. For kind 1, each part around the
// first line feed is cut to 22 characters on its own.
INSTANTIATE_TEST_SUITE_P(
    SplitMessageLines, SplitTest,
    ::testing::Values(
        SplitCase{"short", 0, L"abc", 1, L"abc", L""},
        SplitCase{"empty", 2, L"", 1, L"", L""},
        SplitCase{"exactly 220 px", 0, a22, 1, a22, L""},
        SplitCase{"one pixel over wraps", 0, a22 + L"b", 2, a22, L"b"},
        SplitCase{"two full lines", 2, a22 + b22, 2, a22, b22},
        SplitCase{"tail beyond two lines dropped", 0, a22 + b22 + L"cdefg", 2, a22, b22},
        SplitCase{"kind 0 keeps inner line feeds in one line", 0, L"head\ntail", 1, L"head\ntail", L""},
        SplitCase{"kind 0 wraps a long two-part text as one", 0, Repeat(L'a', 15) + L"\n" + Repeat(L'b', 15), 2,
                  Repeat(L'a', 15) + L"\n" + Repeat(L'b', 6), Repeat(L'b', 9)},
        SplitCase{"kind 0 line feeds at both ends removed", 0, L"\n\nabc\n", 1, L"abc", L""},
        SplitCase{"kind 2 line feeds at both ends removed", 2, L"\nabc\n\n", 1, L"abc", L""},
        SplitCase{"kind 1 split at the first line feed", 1, L"head\ntail", 2, L"head", L"tail"},
        SplitCase{"kind 1 both parts cut", 1, Repeat(L'a', 30) + L"\n" + Repeat(L'b', 30), 2, a22, b22},
        SplitCase{"kind 1 later line feeds stay in the second part", 1, L"a\n\nb\nc\n", 2, L"a", L"b\nc"},
        SplitCase{"kind 1 leading line feed: first line empty", 1, L"\nabc", 2, L"", L"abc"},
        SplitCase{"kind 1 trailing line feeds only: wrap the first part", 1, L"abc\n\n", 1, L"abc", L""},
        SplitCase{"kind 1 long first part, empty second: wrapped", 1, a22 + L"cd\n", 2, a22, L"cd"},
        SplitCase{"kind 1 without line feed wraps", 1, a22 + L"xy", 2, a22, L"xy"}));

// The same with the real default GUI font: a CJK character has one width, so
// exactly floor(220 / width) of them fit on a line.
TEST(SplitMessageLines, MeasuresWithTheDeviceContextFont) {
    // The memory DC is compatible with the screen, and the stock GUI font is selected into it, so
    // the measuring overload sees that font.
    WindowDC screen(nullptr);
    MemoryDC dc(screen.get());
    ScopedSelect font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
    SIZE one{};
    ASSERT_TRUE(GetTextExtentPoint32W(dc.get(), L"中", 1, &one));
    ASSERT_GT(one.cx, 0);
    // Rounds down. If one character is 12 px wide, 220 / 12 gives 18: 18 characters take 216 px
    // and fit, while 19 would take 228 px and wrap.
    const size_t perLine = static_cast<size_t>(kMessageLineWidth / one.cx);

    MessageLines fits = SplitMessageLines(dc.get(), 0, Repeat(L'中', perLine));
    EXPECT_EQ(1, fits.count);

    MessageLines wraps = SplitMessageLines(dc.get(), 0, Repeat(L'中', perLine + 1));
    EXPECT_EQ(2, wraps.count);
    EXPECT_EQ(Repeat(L'中', perLine), wraps.first);
    EXPECT_EQ(L"中", wraps.second);
}

}  // namespace
