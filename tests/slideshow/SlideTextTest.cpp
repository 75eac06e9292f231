// SplitText: the pieces of the settings' list values.
#include <gtest/gtest.h>

#include "slideshow/SlideText.h"

namespace {

// One table row: the text to split, the separator to split at, and the pieces SplitText is
// expected to append for it.
struct SplitCase {
    const wchar_t* text;
    wchar_t separator;
    std::vector<std::wstring> pieces;
};

class SplitTextTable : public testing::TestWithParam<SplitCase> {};

// The expected vector is the same one-piece prefix followed by the row's pieces, so an exact match
// also shows that no piece was added, dropped or reordered.
TEST_P(SplitTextTable, GivesThePieces) {
    const SplitCase& c = GetParam();
    std::vector<std::wstring> list = {L"kept"};  // appends: what was there stays
    SplitText(c.text, c.separator, &list);
    std::vector<std::wstring> expected = {L"kept"};
    expected.insert(expected.end(), c.pieces.begin(), c.pieces.end());
    // The input text is printed with the failure so that the failing row can be told apart from
    // the others in the table.
    EXPECT_EQ(expected, list) << "text: \"" << testing::PrintToString(std::wstring(c.text)) << "\"";
}

// Taken together, the rows state the rules: blanks at the start of each piece and at the end of
// the text are dropped, but blanks before a separator stay; a trailing separator gives no piece;
// empty or all-blank text gives none; "|" gives one empty piece; a separator that does not occur
// leaves the text as one piece.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitTextTable,
    testing::Values(
        SplitCase{L"a.jpg|b.png|c.jpg", L'|', {L"a.jpg", L"b.png", L"c.jpg"}},
        SplitCase{L"a.jpg|b.png|c.jpg|", L'|', {L"a.jpg", L"b.png", L"c.jpg"}},      // trailing: no piece
        SplitCase{L"a.jpg||c.jpg", L'|', {L"a.jpg", L"", L"c.jpg"}},                 // doubled: an empty one
        SplitCase{L"|a.jpg", L'|', {L"", L"a.jpg"}},                                 // leading: an empty first
        SplitCase{L"  a.jpg | b.png  ", L'|', {L"a.jpg ", L"b.png"}},                // space before "|" stays
        SplitCase{L"\t\r\n a.jpg\t|\n b.png \r\n", L'|', {L"a.jpg\t", L"b.png"}},
        SplitCase{L"one.jpg", L'|', {L"one.jpg"}},
        SplitCase{L"", L'|', {}},
        SplitCase{L"   \t ", L'|', {}},
        SplitCase{L"|", L'|', {L""}},
        SplitCase{L"||", L'|', {L"", L""}},
        SplitCase{L"| |", L'|', {L"", L""}},
        SplitCase{L"幻灯片 1.jpg|第二张.png", L'|', {L"幻灯片 1.jpg", L"第二张.png"}},
        SplitCase{L"10,20,30,40", L',', {L"10", L"20", L"30", L"40"}},
        SplitCase{L"10, 20 ,30,40,", L',', {L"10", L"20 ", L"30", L"40"}},
        SplitCase{L"10|20", L',', {L"10|20"}}));

}  // namespace
