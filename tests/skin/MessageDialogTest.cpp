// The message dialog in a real window, answered with real keys and clicks.
#include <gtest/gtest.h>

#include <string>

#include "SkinTestSupport.h"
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
    LONG_PTR exStyle = 0;
    bool cornerOutside = false, bodyInside = false;
};

// Shows the dialog; once it is up, records what it looks like and answers it.
int ShowAndAnswer(int kind, Action action, Observed* seen) {
    HWND hwnd = nullptr;
    TimerScript script({[&] {
                            hwnd = FindThreadWindow(L"提示");
                            return hwnd != nullptr;
                        },
                        [&] {
                            GetWindowRect(hwnd, &seen->rect);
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
    int answer = ShowMessageDialog(kind, L"消息文字");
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
