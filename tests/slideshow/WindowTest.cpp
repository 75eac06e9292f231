// The slideshow window under a test host that loads Pixavon.dll and calls showWindow:
// layout, switching by timer and by arrows, the pause after a switch by hand, closing,
// and the pointer. Pixels are read back from the real window.
#include <gtest/gtest.h>

#include <kestrane_settings.h>

#include "SlideTestSupport.h"
#include "slideshow/pixavon_ids.h"

namespace {

const std::string kFour = "s1.jpg|s2.png|s3.jpg|s4.png";
const int kRow = 100;  // a row away from the arrows and the close icon

// The colour at a point, polled every few milliseconds until it is one of the slides'.
COLORREF WaitForColour(const SlideshowHost& host, int x, int y, COLORREF wanted, DWORD timeoutMs) {
    COLORREF seen = CLR_INVALID;
    PumpWhile(
        [&] {
            seen = host.Pixel(x, y);
            return !Near(seen, wanted);
        },
        timeoutMs);
    return seen;
}

TEST(SlideshowWindow, LaidOutCentredWithoutTaskBarButton) {
    SlideshowHost host;
    ASSERT_TRUE(host.loaded());
    ASSERT_TRUE(host.Show(SettingsText(60, kFour)));
    HWND window = host.window();
    RECT rect{};
    GetWindowRect(window, &rect);
    RECT client{};
    GetClientRect(window, &client);
    EXPECT_EQ(650, client.right);
    EXPECT_EQ(380, client.bottom);
    RECT work{};
    SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0);
    EXPECT_EQ(work.left + (work.right - work.left - 650) / 2, rect.left);
    EXPECT_EQ(work.top + (work.bottom - work.top - 380) / 2, rect.top);

    const LONG_PTR exStyle = GetWindowLongPtrW(window, GWL_EXSTYLE);
    EXPECT_TRUE(exStyle & WS_EX_TOOLWINDOW);
    EXPECT_FALSE(exStyle & WS_EX_APPWINDOW);
    EXPECT_TRUE(exStyle & WS_EX_TOPMOST) << "topmost until the first switch tick";
    EXPECT_FALSE(GetWindowLongPtrW(window, GWL_STYLE) & WS_CAPTION);
    EXPECT_TRUE(GetClassLongPtrW(window, GCL_STYLE) & CS_DROPSHADOW);

    // The first slide fills the window; the close icon is drawn at the close control.
    EXPECT_TRUE(ColourIs(WaitForColour(host, 325, 190, kRed, 2000), kRed));
    // (The picture control's frame may show on the outermost pixels.)
    for (POINT p : {POINT{2, 2}, POINT{647, 377}, POINT{325, kRow}, POINT{30, 190}})
        EXPECT_TRUE(ColourIs(host.Pixel(p.x, p.y), kRed)) << p.x << "," << p.y;
    RECT icon{};
    GetWindowRect(GetDlgItem(window, IDC_CLOSE_ICON), &icon);
    POINT iconCentre = {icon.left + 8, icon.top + 8};
    ScreenToClient(window, &iconCentre);
    EXPECT_TRUE(ColourIs(host.Pixel(iconCentre.x, iconCentre.y), RGB(0, 0, 0)));
    // No arrow icon at the top-left corner, where the arrow areas are before the layout.
    EXPECT_TRUE(ColourIs(host.Pixel(25, 16), kRed));
}

TEST(SlideshowWindow, TimerSwitchSlidesTheNewPictureInFromTheRight) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(1, kFour)));
    const POINT centre = host.Screen(325, 300);
    MoveMouse(centre.x, centre.y);  // inside: only the animation draws
    ASSERT_TRUE(ColourIs(WaitForColour(host, 325, kRow, kRed, 2000), kRed));
    EXPECT_TRUE(host.window() && (GetWindowLongPtrW(host.window(), GWL_EXSTYLE) & WS_EX_TOPMOST));

    // Frames of the first switch: the boundary between red (leaving) and green
    // (coming) in one row, at every frame seen.
    std::vector<int> boundaries;
    bool saved = false;
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < 3000) {
        PumpFor(1);
        if (Near(host.Pixel(3, kRow), kGreen)) break;  // the last frame is in
        if (!Near(host.Pixel(645, kRow), kGreen)) continue;
        int boundary = -1;
        for (int x = 0; x < 650; x += 5) {
            if (Near(host.Pixel(x, kRow), kGreen)) {
                boundary = x;
                break;
            }
        }
        if (boundary < 0 || (!boundaries.empty() && boundaries.back() == boundary)) continue;
        boundaries.push_back(boundary);
        if (!saved && boundary > 200 && boundary < 450) {
            // A picture of the window mid-animation, for people to look at.
            saved = true;
            PumpFor(0);
            HDC screen = GetDC(nullptr);
            RECT rect{};
            GetWindowRect(host.window(), &rect);
            HDC memory = CreateCompatibleDC(screen);
            HBITMAP bitmap = CreateCompatibleBitmap(screen, 650, 380);
            HGDIOBJ old = SelectObject(memory, bitmap);
            BitBlt(memory, 0, 0, 650, 380, screen, rect.left, rect.top, SRCCOPY);
            SelectObject(memory, old);
            BITMAPINFOHEADER header = {sizeof header, 650, 380, 1, 24, BI_RGB, 0, 0, 0, 0, 0};
            std::string pixels(static_cast<size_t>(((650 * 3 + 3) & ~3) * 380), '\0');
            GetDIBits(memory, bitmap, 0, 380, &pixels[0], reinterpret_cast<BITMAPINFO*>(&header), DIB_RGB_COLORS);
            BITMAPFILEHEADER file = {0x4D42, 0, 0, 0, sizeof(BITMAPFILEHEADER) + sizeof header};
            file.bfSize = static_cast<DWORD>(file.bfOffBits + pixels.size());
            WriteBytes(ProgramFolder() + "\\mid-animation.bmp",
                       std::string(reinterpret_cast<char*>(&file), sizeof file) +
                           std::string(reinterpret_cast<char*>(&header), sizeof header) + pixels);
            DeleteObject(bitmap);
            DeleteDC(memory);
            ReleaseDC(nullptr, screen);
        }
    }
    ASSERT_GE(boundaries.size(), 3u) << "too few frames of the animation were seen";
    for (size_t i = 1; i < boundaries.size(); ++i) EXPECT_LT(boundaries[i], boundaries[i - 1]) << "frame " << i;
    EXPECT_TRUE(saved);
    EXPECT_TRUE(ColourIs(WaitForColour(host, 325, kRow, kGreen, 1000), kGreen));
    // The first switch tick took the window out of the topmost band.
    EXPECT_FALSE(GetWindowLongPtrW(host.window(), GWL_EXSTYLE) & WS_EX_TOPMOST);
}

// Ticks come every second. A click on the right arrow just after a tick switches at once
// (while the timer's slide still moves); the tick after it is the pause; the next
// automatic switch comes at the second tick.
TEST(SlideshowWindow, ArrowClickSwitchesAtOnceAndPausesOneTick) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(1, kFour)));
    const POINT arrow = host.Screen(650 - 46 + 16, 178 + 16);
    MoveMouse(arrow.x, arrow.y + 1);
    ASSERT_TRUE(ColourIs(WaitForColour(host, 645, kRow, kGreen, 2500), kGreen));
    const DWORD tick = GetTickCount();  // the first switch tick (its first frame shows at once)

    PumpFor(100);
    ClickAt(arrow.x, arrow.y);
    const DWORD click = GetTickCount();
    ASSERT_TRUE(ColourIs(WaitForColour(host, 645, kRow, kBlue, 1000), kBlue));
    EXPECT_LT(GetTickCount() - click, 400u) << "the click did not switch at once";

    // Blue stays through the tick at about tick + 1000 ms ...
    while (GetTickCount() - tick < 1700) {
        PumpFor(5);
        ASSERT_TRUE(Near(host.Pixel(645, kRow), kBlue)) << "switched " << GetTickCount() - tick
                                                         << " ms after the first tick";
    }
    // ... and yellow comes with the tick at about tick + 2000 ms.
    ASSERT_TRUE(ColourIs(WaitForColour(host, 645, kRow, kYellow, 1500), kYellow));
    const DWORD next = GetTickCount() - tick;
    EXPECT_GE(next, 1700u);
    EXPECT_LE(next, 2700u);
    // Both animations have finished on the new slide.
    EXPECT_TRUE(ColourIs(WaitForColour(host, 3, kRow, kYellow, 3000), kYellow));
}

TEST(SlideshowWindow, ArrowsAtTheEndsChangeNothing) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, kFour)));
    ASSERT_TRUE(ColourIs(WaitForColour(host, 325, kRow, kRed, 2000), kRed));
    // Index 0: the left arrow is hidden, a click there changes nothing, no hand over it.
    const POINT left = host.Screen(15 + 16, 178 + 16);
    MoveMouse(left.x, left.y);
    PumpFor(150);
    EXPECT_FALSE(CursorIsHand());
    EXPECT_TRUE(ColourIs(host.Pixel(15 + 25, 190), kRed)) << "left arrow drawn at the first slide";
    ClickAt(left.x, left.y);
    PumpFor(600);
    EXPECT_TRUE(ColourIs(host.Pixel(325, kRow), kRed));
    EXPECT_TRUE(ColourIs(host.Pixel(3, kRow), kRed));
    // The right arrow is shown (its opaque part is magenta) and the pointer there is a hand.
    const POINT right = host.Screen(650 - 46 + 25, 178 + 16);
    MoveMouse(right.x, right.y);
    PumpFor(150);
    EXPECT_TRUE(CursorIsHand());
    EXPECT_TRUE(ColourIs(host.Pixel(650 - 46 + 25, 190), RGB(255, 0, 255)));

    for (COLORREF colour : {kGreen, kBlue, kYellow}) {
        host.Command(ID_SHOW_NEXT);
        ASSERT_TRUE(ColourIs(WaitForColour(host, 3, kRow, colour, 2000), colour));
    }
    PumpFor(100);
    // The last slide: the right arrow is hidden and changes nothing.
    MoveMouse(right.x, right.y + 1);
    PumpFor(150);
    EXPECT_FALSE(CursorIsHand());
    EXPECT_TRUE(ColourIs(host.Pixel(650 - 46 + 25, 190), kYellow)) << "right arrow drawn at the last slide";
    ClickAt(right.x, right.y);
    PumpFor(600);
    EXPECT_TRUE(ColourIs(host.Pixel(325, kRow), kYellow));
    EXPECT_TRUE(ColourIs(host.Pixel(645, kRow), kYellow));
    // The left arrow goes back.
    ClickAt(left.x, left.y);
    EXPECT_TRUE(ColourIs(WaitForColour(host, 3, kRow, kBlue, 2000), kBlue));
}

TEST(SlideshowWindow, EscapeAndCloseRequestsDoNotClose) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, kFour)));
    SetForegroundWindow(host.window());
    PumpFor(100);
    PressKey(VK_ESCAPE);
    PumpFor(300);
    EXPECT_FALSE(host.WindowGone()) << "Escape closed the window";
    PostMessageW(host.window(), WM_CLOSE, 0, 0);
    PostMessageW(host.window(), WM_COMMAND, IDCANCEL, 0);
    PumpFor(300);
    EXPECT_FALSE(host.WindowGone()) << "a close request closed the window";
}

TEST(SlideshowWindow, CloseIconCloses) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, kFour)));
    RECT icon{};
    GetWindowRect(GetDlgItem(host.window(), IDC_CLOSE_ICON), &icon);
    MoveMouse((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    PumpFor(100);
    MoveMouse((icon.left + icon.right) / 2 + 1, (icon.top + icon.bottom) / 2);
    PumpFor(100);
    EXPECT_TRUE(CursorIsHand()) << "no hand over the close icon";
    ClickAt((icon.left + icon.right) / 2, (icon.top + icon.bottom) / 2);
    EXPECT_TRUE(PumpWhile([&] { return !host.WindowGone(); }, 2000)) << "the close icon did not close";
}

TEST(SlideshowWindow, ButtonAreaClosesOnlyOnTheLastSlide) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|s2.png", "245,288,160,46")));
    const POINT button = host.Screen(245 + 80, 288 + 23);
    MoveMouse(button.x, button.y);
    PumpFor(150);
    EXPECT_FALSE(CursorIsHand()) << "hand over the button area before the last slide";
    ClickAt(button.x, button.y);
    PumpFor(300);
    ASSERT_FALSE(host.WindowGone()) << "the button area closed the first slide";

    host.Command(ID_SHOW_NEXT);
    ASSERT_TRUE(ColourIs(WaitForColour(host, 3, kRow, kGreen, 2000), kGreen));
    // Grown by 3 pixels for the pointer, not for the click.
    const POINT edge = host.Screen(245 - 2, 288 + 23);
    MoveMouse(edge.x, edge.y);
    PumpFor(150);
    EXPECT_TRUE(CursorIsHand()) << "no hand just outside the button area";
    ClickAt(edge.x, edge.y);
    PumpFor(300);
    ASSERT_FALSE(host.WindowGone()) << "a click outside the button area closed";
    MoveMouse(button.x, button.y);
    PumpFor(150);
    EXPECT_TRUE(CursorIsHand()) << "no hand over the button area";
    ClickAt(button.x, button.y);
    EXPECT_TRUE(PumpWhile([&] { return !host.WindowGone(); }, 2000)) << "the button area did not close";
}

TEST(SlideshowWindow, NoButtonAreaWithThreeParts) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg", "245,288,160")));
    const POINT button = host.Screen(245 + 80, 288 + 23);
    ClickAt(button.x, button.y);
    PumpFor(300);
    EXPECT_FALSE(host.WindowGone());
}

TEST(SlideshowWindow, OnePictureHasNoArrows) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(1, "s3.jpg")));
    const POINT right = host.Screen(650 - 46 + 25, 178 + 16);
    MoveMouse(right.x, right.y);
    PumpFor(200);
    EXPECT_FALSE(CursorIsHand());
    const POINT left = host.Screen(15 + 25, 178 + 16);
    ClickAt(left.x, left.y);
    ClickAt(right.x, right.y);
    PumpFor(1300);  // a switch tick passes too
    for (POINT p : {POINT{650 - 46 + 25, 190}, POINT{650 - 46 + 15, 190}, POINT{15 + 25, 190}, POINT{3, kRow}})
        EXPECT_TRUE(ColourIs(host.Pixel(p.x, p.y), kBlue)) << p.x << "," << p.y;
    EXPECT_FALSE(host.WindowGone());
}

// Settings that cannot be read (here: not encrypted) or that name no picture.
TEST(SlideshowWindow, EmptyListShowsTheMessageAsksToQuitAndLeavesNoWindow) {
    for (const std::string& plain : {SettingsText(60, "s1.jpg"), std::string()}) {
        SCOPED_TRACE(plain.empty() ? "empty list" : "plain settings");
        if (plain.empty())
            WriteEncryptedSettings(SlideshowHost::LibraryFolder(), SettingsText(60, ""), KESTRANE_SLIDESHOW_PASSPHRASE);
        else
            WriteBytes(SlideshowHost::LibraryFolder() + "\\sys_window.ini", plain);
        SlideshowHost host;
        std::vector<std::wstring> captions;
        // The box is modal inside showWindow: a thread finds it and answers it.
        HANDLE closer = CreateThread(
            nullptr, 0,
            [](void* param) -> DWORD {
                auto* seen = static_cast<std::vector<std::wstring>*>(param);
                for (int i = 0; i < 500 && seen->empty(); ++i) {
                    for (HWND box : MessageBoxesWithText(L"***没有显示的图片资源，程序无法启动!")) {
                        seen->push_back(BoxCaption(box));
                        PostMessageW(box, WM_CLOSE, 0, 0);
                    }
                    Sleep(10);
                }
                return 0;
            },
            &captions, 0, nullptr);
        host.CallShowWindow();
        WaitForSingleObject(closer, 6000);
        CloseHandle(closer);
        ASSERT_EQ(1u, captions.size()) << "no empty-list message";
        EXPECT_EQ(L"Pixavon", captions[0]);
        MSG quit{};
        ASSERT_TRUE(PeekMessageW(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE)) << "no quit request";
        EXPECT_EQ(0u, quit.wParam);
        // The dialog was destroyed by showWindow itself: no window of it is left, shown
        // or hidden, and no timer of it runs.
        EXPECT_EQ(nullptr, host.window());
        HWND left = nullptr;
        EnumThreadWindows(
            GetCurrentThreadId(),
            [](HWND hwnd, LPARAM param) -> BOOL {
                if (GetDlgItem(hwnd, 5003)) *reinterpret_cast<HWND*>(param) = hwnd;
                return TRUE;
            },
            reinterpret_cast<LPARAM>(&left));
        EXPECT_EQ(nullptr, left) << "the slideshow's dialog is still there";
        PumpFor(300);
    }
}

}  // namespace
