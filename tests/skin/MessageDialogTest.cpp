// The message dialog in a real window, answered with real keys and clicks.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include "SkinTestSupport.h"
#include "resources/common/skin_ids.h"
#include "skin/MessageDialog.h"

namespace {

enum class Action { Enter, Escape, ClickFirst, ClickSecond, ClickClose };

struct AnswerCase {
    int kind;
    Action action;
    int answer;
    const char* what;
};

std::ostream& operator<<(std::ostream& out, const AnswerCase& c) { return out << c.what; }

// Centres of the buttons in client coordinates of the 286x148 window.
POINT ButtonCentre(int kind, Action action) {
    switch (action) {
    case Action::ClickClose:
        return POINT{260, 10};
    case Action::ClickFirst:
        return kind == 2 ? POINT{199, 131} : POINT{252, 131};
    default:
        return POINT{252, 131};  // the second button of kind 2
    }
}

struct Observed {
    RECT rect{};
    ClientPixels pixels;  // the client area once painted
    LONG_PTR exStyle = 0;
    bool cornerOutside = false, bodyInside = false;
};

// Shows the dialog; once it is up, records what it looks like and answers it.
int ShowAndAnswer(int kind, Action action, Observed* seen, const wchar_t* text = L"消息文字") {
    HWND hwnd = nullptr;
    TimerScript script({[&] {
                            hwnd = FindThreadWindow(L"提示");
                            return hwnd != nullptr && !GetUpdateRect(hwnd, nullptr, FALSE);
                        },
                        [&] {
                            GetWindowRect(hwnd, &seen->rect);
                            seen->pixels = ClientPixels(hwnd);
                            seen->exStyle = GetWindowLongPtrW(hwnd, GWL_EXSTYLE);
                            HRGN region = CreateRectRgn(0, 0, 0, 0);
                            if (GetWindowRgn(hwnd, region) != ERROR) {
                                seen->cornerOutside = !PtInRegion(region, 0, 0) && !PtInRegion(region, 285, 147);
                                seen->bodyInside = PtInRegion(region, 143, 74) && PtInRegion(region, 143, 2);
                            }
                            DeleteObject(region);
                            SetForegroundWindow(hwnd);
                            return GetForegroundWindow() == hwnd;
                        },
                        [&] {
                            if (action == Action::Enter || action == Action::Escape) {
                                PressKey(action == Action::Enter ? VK_RETURN : VK_ESCAPE);
                            } else {
                                POINT centre = ButtonCentre(kind, action);
                                ClientToScreen(hwnd, &centre);
                                ClickAt(centre.x, centre.y);
                            }
                            return true;
                        }});
    script.onTimeout = [&] {
        if (hwnd) EndDialog(hwnd, -2);
    };
    int answer = ShowMessageDialog(kind, text);
    if (script.timedOut()) ADD_FAILURE() << "stuck at step " << script.failedStep();
    return answer;
}

// The middle of the whole screen (the desktop window), wherever the work area is.
void ExpectCentredOnDesktop(const RECT& rect) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    EXPECT_NEAR((desktop.left + desktop.right) / 2, (rect.left + rect.right) / 2, 1);
    EXPECT_NEAR((desktop.top + desktop.bottom) / 2, (rect.top + rect.bottom) / 2, 1);
}

class MessageAnswers : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(MessageAnswers, OpensCentredTopMostAndGivesTheAnswer) {
    const AnswerCase& c = GetParam();
    Observed seen;
    EXPECT_EQ(c.answer, ShowAndAnswer(c.kind, c.action, &seen));
    EXPECT_EQ(286, seen.rect.right - seen.rect.left);
    EXPECT_EQ(148, seen.rect.bottom - seen.rect.top);
    ExpectCentredOnDesktop(seen.rect);
    EXPECT_TRUE(seen.exStyle & WS_EX_TOPMOST);
    EXPECT_TRUE(seen.exStyle & WS_EX_LAYERED);
    EXPECT_TRUE(seen.cornerOutside);
    EXPECT_TRUE(seen.bodyInside);
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MessageAnswers,
    ::testing::Values(AnswerCase{0, Action::Enter, 1, "notice Enter"}, AnswerCase{0, Action::Escape, 2, "notice Escape"},
                      AnswerCase{0, Action::ClickFirst, 1, "notice OK"}, AnswerCase{0, Action::ClickClose, 2, "notice close"},
                      AnswerCase{1, Action::Enter, 1, "error Enter"}, AnswerCase{1, Action::Escape, 2, "error Escape"},
                      AnswerCase{1, Action::ClickFirst, 1, "error OK"}, AnswerCase{1, Action::ClickClose, 2, "error close"},
                      AnswerCase{2, Action::Enter, 1, "question Enter"}, AnswerCase{2, Action::Escape, 2, "question Escape"},
                      AnswerCase{2, Action::ClickFirst, 1, "question yes"}, AnswerCase{2, Action::ClickSecond, 2, "question no"},
                      AnswerCase{2, Action::ClickClose, 2, "question close"}));

// Text pixels are dark on the white body; the body's own pixels are all light.
bool IsInk(COLORREF pixel) { return GetRValue(pixel) < 160 && GetGValue(pixel) < 160 && GetBValue(pixel) < 160; }

// Rows [top, bottom) of the text column x 60..279 that hold ink.
bool InkInRows(const ClientPixels& image, int top, int bottom) {
    for (int y = top; y < bottom; ++y)
        for (int x = 60; x < 280; ++x)
            if (IsInk(image.at(x, y))) return true;
    return false;
}

// Pixels of the title colour RGB(208,208,208), give or take the edges of smoothed glyphs.
int TitleColoured(const ClientPixels& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x) {
            COLORREF pixel = image.at(x, y);
            count += std::abs(GetRValue(pixel) - 208) <= 16 && std::abs(GetGValue(pixel) - 208) <= 16 &&
                     std::abs(GetBValue(pixel) - 208) <= 16;
        }
    return count;
}

struct ContentCase {
    int kind;
    UINT icon;
    const wchar_t* text;
    bool twoLines;
    const char* what;
};

std::ostream& operator<<(std::ostream& out, const ContentCase& c) { return out << c.what; }

const wchar_t kShortText[] = L"消息文字";
// Wider than 220 px and narrower than 440 px in the default GUI font.
const wchar_t kLongText[] = L"这是一段比较长的消息文字，用来看到它在两行上的样子，并且没有超出两行";

class MessageContent : public ::testing::TestWithParam<ContentCase> {};

TEST_P(MessageContent, PaintsIconTextAndTitle) {
    const ContentCase& c = GetParam();
    Observed seen;
    EXPECT_EQ(2, ShowAndAnswer(c.kind, Action::Escape, &seen, c.text));
    const ClientPixels& image = seen.pixels;
    ASSERT_EQ(286, image.width());
    ASSERT_EQ(148, image.height());

    BitmapPixels icon(c.icon);
    ASSERT_TRUE(icon.loaded());
    int wrong = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) wrong += image.at(16 + x, 52 + y) != icon.at(x, y);
    EXPECT_EQ(0, wrong) << "icon pixels unlike bitmap " << c.icon;

    // The white body runs from below the title band to above the footer.
    const int bodyTop = 24, bodyBottom = 108;
    if (c.twoLines) {
        // Rows only the upper line reaches, rows only the lower line reaches.
        EXPECT_TRUE(InkInRows(image, 51, 60)) << "no first line";
        EXPECT_TRUE(InkInRows(image, 78, 87)) << "no second line";
        EXPECT_FALSE(InkInRows(image, bodyTop, 51));
        EXPECT_FALSE(InkInRows(image, 87, bodyBottom));
    } else {
        EXPECT_TRUE(InkInRows(image, 60, 78)) << "no text";
        EXPECT_FALSE(InkInRows(image, bodyTop, 60));
        EXPECT_FALSE(InkInRows(image, 78, bodyBottom));
    }

    EXPECT_GT(TitleColoured(image, 10, 3, 60, 21), 10) << "no title";
    // The band itself has no such pixels: those above are the title's.
    EXPECT_EQ(0, TitleColoured(image, 100, 3, 200, 21));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, MessageContent,
    ::testing::Values(ContentCase{0, IDB_MSG_ICON_NOTICE, kShortText, false, "notice short"},
                      ContentCase{0, IDB_MSG_ICON_NOTICE, kLongText, true, "notice long"},
                      ContentCase{1, IDB_MSG_ICON_ERROR, kShortText, false, "error short"},
                      ContentCase{1, IDB_MSG_ICON_ERROR, kLongText, true, "error long"},
                      ContentCase{2, IDB_MSG_ICON_QUESTION, kShortText, false, "question short"},
                      ContentCase{2, IDB_MSG_ICON_QUESTION, kLongText, true, "question long"}));

// Sets the work area for one scope and puts the previous one back.
class ScopedWorkArea : NonCopyable {
public:
    explicit ScopedWorkArea(RECT area) {
        m_saved = SystemParametersInfoW(SPI_GETWORKAREA, 0, &m_previous, 0) != FALSE;
        m_set = m_saved && SystemParametersInfoW(SPI_SETWORKAREA, 0, &area, 0) != FALSE;
    }
    ~ScopedWorkArea() {
        if (m_set) SystemParametersInfoW(SPI_SETWORKAREA, 0, &m_previous, 0);
    }
    bool set() const { return m_set; }

private:
    RECT m_previous{};
    bool m_saved = false, m_set = false;
};

TEST(MessagePlacement, CentredOnTheScreenNotOnAShrunkWorkArea) {
    RECT desktop{};
    GetWindowRect(GetDesktopWindow(), &desktop);
    // A task bar along the left and top edges, as large as a quarter of the screen.
    RECT shrunk{desktop.right / 4, desktop.bottom / 4, desktop.right, desktop.bottom};
    ScopedWorkArea workArea(shrunk);
    ASSERT_TRUE(workArea.set()) << "the work area cannot be changed here";
    RECT now{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &now, 0);
    ASSERT_TRUE(EqualRect(&now, &shrunk)) << "the work area did not take the new size";
    Observed seen;
    EXPECT_EQ(2, ShowAndAnswer(0, Action::Escape, &seen));
    ExpectCentredOnDesktop(seen.rect);
}

// Every mouse and key message sent so far has been taken from the queue.
bool InputTaken() { return GetQueueStatus(QS_INPUT) == 0; }

struct DragCase {
    int grabY;  // pixels below the window's top
    bool moves;
};

class MessageDrag : public ::testing::TestWithParam<DragCase> {};

TEST_P(MessageDrag, OnlyTheBandDragsTheWindow) {
    const DragCase& c = GetParam();
    HWND hwnd = nullptr;
    RECT before{}, after{};
    int moves = 0;
    TimerScript script({[&] {
                            hwnd = FindThreadWindow(L"提示");
                            if (!hwnd) return false;
                            GetWindowRect(hwnd, &before);
                            SetForegroundWindow(hwnd);
                            MoveMouse(before.left + 100, before.top + c.grabY);
                            MouseButton(true);
                            return true;
                        },
                        [&] {
                            // In steps, as a hand would, each once the last one has been taken.
                            if (!InputTaken()) return false;
                            ++moves;
                            MoveMouse(before.left + 100 + 8 * moves, before.top + c.grabY + 6 * moves);
                            return moves == 5;
                        },
                        [&] {
                            if (!InputTaken()) return false;
                            MouseButton(false);
                            return true;
                        },
                        [&] {
                            if (!InputTaken()) return false;
                            GetWindowRect(hwnd, &after);
                            return true;
                        },
                        [&] {
                            PressKey(VK_ESCAPE);
                            return true;
                        }});
    script.onTimeout = [&] {
        MouseButton(false);
        if (hwnd) EndDialog(hwnd, -2);
    };
    EXPECT_EQ(2, ShowMessageDialog(0, L"拖动"));
    EXPECT_FALSE(script.timedOut()) << "stuck at step " << script.failedStep();
    if (c.moves) {
        EXPECT_EQ(before.left + 40, after.left);
        EXPECT_EQ(before.top + 30, after.top);
    } else {
        EXPECT_EQ(before.left, after.left);
        EXPECT_EQ(before.top, after.top);
    }
}

INSTANTIATE_TEST_SUITE_P(Band, MessageDrag,
                         ::testing::Values(DragCase{5, true}, DragCase{15, true}, DragCase{25, true},
                                           DragCase{4, false}, DragCase{26, false}, DragCase{70, false}));

}  // namespace
