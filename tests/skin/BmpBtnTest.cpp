// CBmpBtn in a real window: hover tracking and the state table with real pointer
// moves, clicks and focus changes, and what a disabled button shows. Expected pixels come from the bitmaps themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "SkinTestSupport.h"
#include "framework/Dialog.h"
#include "framework/Module.h"
#include "resources/common/skin_ids.h"
#include "skin/BmpBtn.h"

namespace {

// Solid green that no button bitmap is assumed to use, so a button pixel of exactly this colour
// means the button painted nothing there; the bare disabled test checks every pixel against it.
const COLORREF kHostBackground = RGB(0, 200, 0);

// A modeless host at a fixed place, painting its background green.
class HostDlg : public CDialog {
public:
    // Built from dialog template 400, which must hold an item with id 401, because the
    // FocusElsewhere step moves focus to it.
    HostDlg() : CDialog(400) {}
    CBmpBtn m_btnPlain;
    CBmpBtn m_btnDisabledWithBitmap;
    CBmpBtn m_btnDisabledBare;
    CBmpBtn m_btnStates;  // no caption, and a pressed bitmap unlike the other two
    int timerTicks = 0;  // WM_TIMER messages that reached m_btnPlain

protected:
    BOOL OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowPos(nullptr, 100, 100, 300, 160, SWP_NOZORDER);
        const DWORD style = WS_CHILD | WS_VISIBLE;
        // Each button rectangle is 48 by 19 pixels (68 - 20, 79 - 60), the same size the pixel
        // loops below walk over.
        m_btnPlain.Create(L"确定", style, RECT{20, 60, 68, 79}, this, 1201);
        m_btnPlain.SetBitmaps(IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, IDB_MSG_BUTTON, 0, 0);
        m_btnDisabledWithBitmap.Create(L"安装", style, RECT{90, 60, 138, 79}, this, 1202);
        // The fourth bitmap is what the disabled state shows: this button passes the hover bitmap
        // there, and its test expects those pixels, while the bare button below passes 0 and shows
        // only the host background.
        m_btnDisabledWithBitmap.SetBitmaps(IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, 0);
        m_btnDisabledWithBitmap.EnableWindow(FALSE);
        m_btnDisabledBare.Create(L"取消", style, RECT{160, 60, 208, 79}, this, 1203);
        m_btnDisabledBare.SetBitmaps(IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, IDB_MSG_BUTTON, 0, 0);
        m_btnDisabledBare.EnableWindow(FALSE);
        m_btnStates.Create(L"", style, RECT{20, 90, 68, 109}, this, 1204);
        // The third bitmap is what kPressed shows, as the state table expects IDB_MSG_ICON_NOTICE
        // after a press.
        m_btnStates.SetBitmaps(IDB_MSG_BUTTON, IDB_MSG_BUTTON_HOVER, IDB_MSG_ICON_NOTICE, 0, 0);
        return TRUE;
    }
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
        // The dialog paints its own green and returns TRUE so default erasing does not paint over
        // it; a button that draws nothing then shows exactly kHostBackground.
        if (message == WM_ERASEBKGND) {
            RECT client{};
            GetClientRect(&client);
            ScopedBrush green(CreateSolidBrush(kHostBackground));
            FillRect(reinterpret_cast<HDC>(wParam), &client, green.get());
            return TRUE;
        }
        return CDialog::WindowProc(message, wParam, lParam);
    }
};

// The first pixel where two bitmaps differ, away from where a caption goes.
POINT DifferingPixel(const BitmapPixels& a, const BitmapPixels& b) {
    // Walks the 48x19 button area but skips x 9..39, y 4..15, where a caption would cover the
    // bitmap when read back from the window; returns {-1, -1} when the bitmaps agree everywhere
    // else.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 48; ++x) {
            bool caption = x > 8 && x < 40 && y > 3 && y < 16;
            if (!caption && a.at(x, y) != b.at(x, y)) return POINT{x, y};
        }
    return POINT{-1, -1};
}

// Dispatches messages until `done` holds or `maxTicks` timer messages have
// reached `hwnd`; returns how many did.
int PumpCountingTimerTicks(HWND hwnd, int maxTicks, const std::function<bool()>& done) {
    int ticks = 0;
    DWORD start = GetTickCount();
    // The 5000 ms bound stops the loop even when neither `done` nor the tick count is ever
    // reached.
    while (!done() && ticks < maxTicks && GetTickCount() - start < 5000) {
        MSG message;
        if (!PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            // With no message waiting, sleeps up to 5 ms or until input arrives, so the loop does
            // not spin.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 5, QS_ALLINPUT);
            continue;
        }
        // Counts before dispatching, and only timer messages addressed to `hwnd`, so other
        // windows' timers do not add to the count.
        if (message.message == WM_TIMER && message.hwnd == hwnd) ++ticks;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return ticks;
}

class BmpBtnTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_host.Create(400));
        m_host.ShowWindow(SW_SHOW);
        SetForegroundWindow(m_host.m_hWnd);
        // Wait until every button has painted over its captured background.
        ASSERT_TRUE(PumpUntil([&] { return !GetUpdateRect(m_host.m_btnDisabledBare.m_hWnd, nullptr, FALSE) &&
                                           !GetUpdateRect(m_host.m_btnPlain.m_hWnd, nullptr, FALSE) &&
                                           IsWindowVisible(m_host.m_hWnd); }));
    }
    void TearDown() override { m_host.DestroyWindow(); }
    // Turns a point in the button's client coordinates into screen coordinates, the form MoveMouse
    // takes.
    POINT ScreenPoint(CWnd& button, int x, int y) {
        POINT point{x, y};
        button.ClientToScreen(&point);
        return point;
    }
    HostDlg m_host;
};

TEST_F(BmpBtnTest, FollowsThePointerInAndOut) {
    BitmapPixels normal(IDB_MSG_BUTTON), hover(IDB_MSG_BUTTON_HOVER);
    ASSERT_TRUE(normal.loaded() && hover.loaded());
    // A pixel where normal and hover differ lets one read-back tell the two states apart.
    POINT probe = DifferingPixel(normal, hover);
    ASSERT_GE(probe.x, 0) << "normal and hover bitmaps look the same";
    CBmpBtn& button = m_host.m_btnPlain;
    EXPECT_EQ(CBmpBtn::kNormal, button.GetVisualState());

    // (24, 9) is near the middle of the 48x19 button.
    POINT inside = ScreenPoint(button, 24, 9);
    MoveMouse(inside.x, inside.y);
    ASSERT_TRUE(PumpUntil([&] { return button.GetVisualState() == CBmpBtn::kHover; }));
    EXPECT_EQ(hover.at(probe.x, probe.y), PixelOf(button.m_hWnd, probe.x, probe.y));

    // Still inside: timer ticks keep the hover state.
    EXPECT_EQ(3, PumpCountingTimerTicks(button.m_hWnd, 3, [] { return false; }));
    EXPECT_EQ(CBmpBtn::kHover, button.GetVisualState());

    // Away: back to normal at the next timer tick or the one after it.
    POINT away = ScreenPoint(button, 24, 60);
    MoveMouse(away.x, away.y);
    int ticks = PumpCountingTimerTicks(button.m_hWnd, 5, [&] { return button.GetVisualState() == CBmpBtn::kNormal; });
    EXPECT_EQ(CBmpBtn::kNormal, button.GetVisualState());
    // Going back to normal may take one or two timer ticks but no more.
    EXPECT_LE(ticks, 2);
    EXPECT_EQ(normal.at(probe.x, probe.y), PixelOf(button.m_hWnd, probe.x, probe.y));
    // The timer has stopped.
    EXPECT_FALSE(KillTimer(button.m_hWnd, 1));
}

TEST_F(BmpBtnTest, DisabledWithABitmapShowsItWithAGreyCaption) {
    BitmapPixels disabled(IDB_MSG_BUTTON_HOVER);
    CBmpBtn& button = m_host.m_btnDisabledWithBitmap;
    EXPECT_EQ(CBmpBtn::kDisabled, button.GetVisualState());
    // (0, 0) and (47, 18) are opposite corners of the 48x19 client area, away from the caption.
    EXPECT_EQ(disabled.at(0, 0), PixelOf(button.m_hWnd, 0, 0));
    EXPECT_EQ(disabled.at(47, 18), PixelOf(button.m_hWnd, 47, 18));
    // Antialiased text: the caption's darkest pixels are its own colour, never darker.
    int grey = 0, darkest = 255;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 48; ++x) {
            COLORREF pixel = PixelOf(button.m_hWnd, x, y);
            // A pixel that equals the disabled bitmap is taken to be bitmap, and every other pixel
            // is taken to be caption.
            if (pixel == disabled.at(x, y)) continue;  // not caption
            grey += pixel == RGB(128, 128, 128);
            darkest = std::min({darkest, int(GetRValue(pixel)), int(GetGValue(pixel)), int(GetBValue(pixel))});
        }
    EXPECT_GT(grey, 0) << "no grey caption";
    // 128 as the darkest channel means some caption pixel reaches the grey and none of its
    // channels goes below it.
    EXPECT_EQ(128, darkest) << "caption darker than grey";
}

TEST_F(BmpBtnTest, DisabledWithoutABitmapShowsOnlyTheBackground) {
    CBmpBtn& button = m_host.m_btnDisabledBare;
    EXPECT_EQ(CBmpBtn::kDisabled, button.GetVisualState());
    // A normal bitmap is set, yet with no disabled bitmap the button must leave the green
    // background untouched everywhere.
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 48; ++x) ASSERT_EQ(kHostBackground, PixelOf(button.m_hWnd, x, y)) << x << "," << y;
}

enum class Input { Enter, MoveInside, Press, Release, FocusElsewhere };

struct StateStep {
    Input input;
    int state;  // the visual state it leads to
    UINT bitmap;  // the bitmap then shown
};

struct StateCase {
    const char* what;
    std::vector<StateStep> steps;
};

// Lets gtest print a case by its description instead of its bytes.
std::ostream& operator<<(std::ostream& out, const StateCase& c) { return out << c.what; }

class BmpBtnStates : public BmpBtnTest, public ::testing::WithParamInterface<StateCase> {
protected:
    void TearDown() override {
        // Releases the button and moves the pointer to the screen corner, so the next test does
        // not start with a held button or a hovered control.
        MouseButton(false);
        MoveMouse(0, 0);
        PumpUntil([] { return false; }, 50);
        BmpBtnTest::TearDown();
    }
    void Apply(Input input) {
        CBmpBtn& button = m_host.m_btnStates;
        POINT inside = ScreenPoint(button, 24, 9);
        switch (input) {
        case Input::Enter:
            MoveMouse(inside.x, inside.y);
            break;
        case Input::MoveInside:
            // A fresh pointer move that stays inside: (27, 11) in the button's client coordinates.
            MoveMouse(inside.x + 3, inside.y + 2);
            break;
        case Input::Press:
            MouseButton(true);
            break;
        case Input::Release:
            MouseButton(false);
            break;
        case Input::FocusElsewhere:
            ::SetFocus(m_host.GetDlgItem(401));
            break;
        }
    }
};

// Every pixel of the button's top-left 36x19 (where all three bitmaps lie) is the bitmap's.
int PixelsUnlike(HWND button, UINT id) {
    // Counts the pixels of the 36x19 area that differ from the bitmap; 0 means the bitmap is shown
    // there exactly.
    BitmapPixels bitmap(id);
    ClientPixels shown(button);
    int wrong = 0;
    for (int y = 0; y < 19; ++y)
        for (int x = 0; x < 36; ++x) wrong += shown.at(x, y) != bitmap.at(x, y);
    return wrong;
}

TEST_P(BmpBtnStates, FollowsTheTable) {
    CBmpBtn& button = m_host.m_btnStates;
    ASSERT_EQ(CBmpBtn::kNormal, button.GetVisualState());
    // Before any input, the button must show neither the hover bitmap nor the pressed one, so a
    // zero count later proves the button changed.
    ASSERT_GT(PixelsUnlike(button.m_hWnd, IDB_MSG_BUTTON_HOVER), 0);
    ASSERT_GT(PixelsUnlike(button.m_hWnd, IDB_MSG_ICON_NOTICE), 0);
    int index = 0;
    for (const StateStep& step : GetParam().steps) {
        SCOPED_TRACE(::testing::Message() << "step " << index++);
        Apply(step.input);
        // The wait's result is not checked; the assertion after the extra wait does the check, so
        // a state passed through only briefly still fails.
        PumpUntil([&] { return button.GetVisualState() == step.state; }, 2000);
        // It stays there over a few hover timer ticks.
        PumpUntil([] { return false; }, 60);
        ASSERT_EQ(step.state, button.GetVisualState());
        EXPECT_EQ(0, PixelsUnlike(button.m_hWnd, step.bitmap));
    }
}

// The second case shows focus loss dropping the button to normal while the pointer is still
// inside, and a move inside bringing hover back.
INSTANTIATE_TEST_SUITE_P(
    Input, BmpBtnStates,
    ::testing::Values(
        StateCase{"press and release over it",
                  {{Input::Enter, CBmpBtn::kHover, IDB_MSG_BUTTON_HOVER},
                   {Input::Press, CBmpBtn::kPressed, IDB_MSG_ICON_NOTICE},
                   {Input::Release, CBmpBtn::kHover, IDB_MSG_BUTTON_HOVER}}},
        StateCase{"focus taken while the pointer is over it",
                  {{Input::Enter, CBmpBtn::kHover, IDB_MSG_BUTTON_HOVER},
                   {Input::Press, CBmpBtn::kPressed, IDB_MSG_ICON_NOTICE},
                   {Input::Release, CBmpBtn::kHover, IDB_MSG_BUTTON_HOVER},
                   {Input::FocusElsewhere, CBmpBtn::kNormal, IDB_MSG_BUTTON},
                   {Input::MoveInside, CBmpBtn::kHover, IDB_MSG_BUTTON_HOVER}}}));

}  // namespace
