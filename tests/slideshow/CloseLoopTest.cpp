// Closing while slides are moving, many times over: by the close icon's command, with
// one or two animations running, with the library let go at once by its host. No
// crash, no drawing once the window is gone, and the animation threads end soon after.
#include <gtest/gtest.h>

#include <windows.h>

#include "SlideTestSupport.h"
#include "slideshow/pixavon_ids.h"

namespace {

bool IsSlideColour(COLORREF c) {
    for (COLORREF slide : {kRed, kGreen, kBlue, kYellow})
        if (Near(c, slide, 10)) return true;
    return false;
}

TEST(SlideshowClose, ClosingDuringAnimationsManyTimes) {
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        RECT area{};
        {
            SlideshowHost host;
            ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|s2.png|s3.jpg|s4.png")));
            GetWindowRect(host.window(), &area);
            host.Command(ID_SHOW_NEXT);
            if (round % 3 == 1) host.Command(ID_SHOW_NEXT);  // two animations at once
            if (round % 3 == 2) host.Command(ID_SHOW_PREVIOUS);
            PumpFor(static_cast<DWORD>(round * 17 % 240));  // closes at every stage of the slide
            host.Command(IDC_CLOSE_ICON);
            ASSERT_TRUE(PumpWhile([&] { return !host.WindowGone(); }, 2000)) << "the window did not close";
            host.Unload();  // the host lets the library go at once
        }
        // Where the window was, nothing is drawn any more.
        HDC screen = GetDC(nullptr);
        const DWORD start = GetTickCount();
        bool drawn = false;
        while (GetTickCount() - start < 120 && !drawn) {
            drawn = IsSlideColour(GetPixel(screen, area.left + 325, area.top + 100)) ||
                    IsSlideColour(GetPixel(screen, area.left + 600, area.top + 300));
            Sleep(3);
        }
        ReleaseDC(nullptr, screen);
        EXPECT_FALSE(drawn) << "a slide was drawn after the window was gone";
        // Each animation thread holds the library until it ends: once the host has let
        // go, the library stays only while one of them still runs.
        EXPECT_TRUE(PumpWhile([] { return GetModuleHandleA("Pixavon.dll") != nullptr; }, 400))
            << "an animation thread went on for more than 400 ms after its window";
    }
}

}  // namespace
