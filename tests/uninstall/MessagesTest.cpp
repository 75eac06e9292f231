// The uninstaller's message texts in the box they are shown in: measured with the box's
// font, both lines are drawn whole.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "framework/Handles.h"
#include "skin/MessageLines.h"
#include "uninstall/UninstallMessages.h"
#include "winutil/Product.h"

namespace {

// Line feeds in a message are the written line breaks; once they are removed, what is left is the
// text that the two drawn lines must join back into.
std::wstring WithoutLineFeeds(std::wstring text) {
    text.erase(std::remove(text.begin(), text.end(), L'\n'), text.end());
    return text;
}

// Pixel width of text in the font selected into dc; if the call fails, size keeps its zero width.
int WidthOf(HDC dc, const std::wstring& text) {
    SIZE size{};
    GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
    return size.cx;
}

}  // namespace

// The memory DC is made compatible with the screen and given DEFAULT_GUI_FONT, the box's font, so
// the widths measured here are the widths drawn.
TEST(Messages, EveryTextIsDrawnWholeInTheBox) {
    WindowDC screen(nullptr);
    MemoryDC dc(screen.get());
    ScopedSelect font(dc.get(), GetStockObject(DEFAULT_GUI_FONT));
    // A positive width for one CJK character shows the font measures such glyphs; were it zero,
    // every width limit below would pass with nothing measured.
    ASSERT_GT(WidthOf(dc.get(), L"中"), 0);

    const struct {
        const char* what;
        UninstallMessage message;
    } cases[] = {
        {"confirmation", ConfirmationMessage(kProductName)},
        {"running", RunningMessage(kProductName)},
        {"not the install folder", ForeignFolderMessage(kProductName)},
        {"install folder a link", LinkedFolderMessage(kProductName)},
    };
    for (const auto& c : cases) {
        const MessageLines lines = SplitMessageLines(dc.get(), c.message.kind, c.message.text);
        const int first = WidthOf(dc.get(), lines.first), second = WidthOf(dc.get(), lines.second);
        // The printed figures are for reading in the test log; the first is the width of the text
        // up to its first line feed, which is the break as written.
        std::printf("%s: %d px as written; drawn as %d line(s) of %d px and %d px\n", c.what,
                    WidthOf(dc.get(), c.message.text.substr(0, c.message.text.find(L'\n'))), lines.count, first,
                    second);
        // SplitMessageLines may move the break but must not lose or add characters.
        EXPECT_TRUE(WithoutLineFeeds(c.message.text) == lines.first + lines.second)
            << c.what << ": cut to " << lines.first.size() << " + " << lines.second.size() << " of "
            << WithoutLineFeeds(c.message.text).size() << " characters";
        EXPECT_LE(first, kMessageLineWidth) << c.what;
        EXPECT_LE(second, kMessageLineWidth) << c.what;
    }
}
