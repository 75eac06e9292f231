// Pictures as the window shows them: icons blended through their transparent parts,
// JPEG slides copied opaque, pictures with alpha blended, small ones stretched, and the
// box for a picture that cannot be loaded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <thread>

#include <kestrane_settings.h>

#include "SlideTestSupport.h"
#include "slideshow/pixavon_ids.h"

namespace {

const wchar_t kLoadFailed[] = L"***加载资源图片失败!";

// c over d at alpha 128, premultiplied source: c * 128 / 255 + d * 127 / 255.
int Over(int c, int d) { return c * 128 / 255 + d * 127 / 255; }

TEST(SlidePictures, IconShowsTheSlideThroughItsTransparentParts) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|s2.png")));
    const POINT inside = host.Screen(325, 300);
    MoveMouse(inside.x, inside.y);  // the arrows come with the pointer
    PumpFor(300);
    const int x = 650 - 46, y = 178 + 16;
    // Columns 0-9 transparent, 10-19 black at half alpha, 20-31 opaque magenta.
    EXPECT_TRUE(ColourIs(host.Pixel(x + 5, y), kRed, 6));
    EXPECT_TRUE(ColourIs(host.Pixel(x + 15, y), RGB(Over(0, 200), Over(0, 40), Over(0, 40)), 6));
    EXPECT_TRUE(ColourIs(host.Pixel(x + 25, y), RGB(255, 0, 255), 2));
    EXPECT_TRUE(ColourIs(host.Pixel(x + 33, y), kRed, 6)) << "beyond the icon's own size";
}

TEST(SlidePictures, JpegIsOpaqueAndAlphaPictureBlends) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|tint.png")));
    // The JPEG covers the dialog's grey background completely.
    for (POINT p : {POINT{2, 2}, POINT{325, 100}, POINT{647, 377}})
        EXPECT_TRUE(ColourIs(host.Pixel(p.x, p.y), kRed, 6)) << p.x << "," << p.y;
    host.Command(ID_SHOW_NEXT);
    // The last frame blends the half-transparent blue once over the red the frame
    // before left at the left edge.
    const COLORREF blended = RGB(Over(0, 200), Over(0, 40), Over(255, 40));
    PumpWhile([&] { return !Near(host.Pixel(5, 100), blended, 6); }, 4000);
    EXPECT_TRUE(ColourIs(host.Pixel(5, 100), blended, 6));
}

// The driver plants a gdiplus.dll (some other library) beside the host and the library.
TEST(SlidePictures, GdiplusComesFromTheSystemNotFromBesideTheProgram) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg")));
    PumpFor(100);
    EXPECT_TRUE(ColourIs(host.Pixel(325, 100), kRed, 6));
    HMODULE gdiplus = GetModuleHandleW(L"gdiplus.dll");
    ASSERT_NE(nullptr, gdiplus);
    char path[MAX_PATH] = {};
    GetModuleFileNameA(gdiplus, path, MAX_PATH);
    const std::string loaded = path;
    std::printf("gdiplus.dll loaded from %s\n", loaded.c_str());
    EXPECT_NE(0u, loaded.find('\\'));
    EXPECT_EQ(std::string::npos, loaded.find(ProgramFolder())) << loaded;
}

TEST(SlidePictures, SmallPictureIsStretchedToTheWindow) {
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "small.png")));
    PumpFor(200);
    for (POINT p : {POINT{2, 2}, POINT{325, 190}, POINT{647, 377}})
        EXPECT_TRUE(ColourIs(host.Pixel(p.x, p.y), RGB(40, 60, 200), 4)) << p.x << "," << p.y;
}

// Answers every load-failure box of this process, counting those of other threads
// (the animation's) apart from those of the window's own thread.
class BoxCloser {
public:
    BoxCloser() : m_thread([this] { Run(); }) {}
    ~BoxCloser() {
        m_stop = true;
        m_thread.join();
    }
    int own() const { return m_own; }
    int workers() const { return m_workers; }
    std::wstring caption() const { return m_caption; }

private:
    void Run() {
        std::vector<HWND> answered;
        while (!m_stop) {
            for (HWND box : MessageBoxesWithText(kLoadFailed)) {
                bool known = false;
                for (HWND a : answered) known = known || a == box;
                if (known) continue;
                answered.push_back(box);
                if (m_caption.empty()) m_caption = BoxCaption(box);
                if (GetWindowThreadProcessId(box, nullptr) == m_uiThread)
                    ++m_own;
                else
                    ++m_workers;
                PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(5);
        }
    }
    const DWORD m_uiThread = GetCurrentThreadId();
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_own{0};
    std::atomic<int> m_workers{0};
    std::wstring m_caption;
    std::thread m_thread;
};

TEST(SlidePictures, MissingPictureShowsTheBoxAndNothingBreaks) {
    BoxCloser closer;  // outlives the host, whose end may paint once more
    SlideshowHost host;
    WriteEncryptedSettings(SlideshowHost::LibraryFolder(), SettingsText(60, "missing.jpg|s1.jpg"),
                           KESTRANE_SLIDESHOW_PASSPHRASE);
    host.CallShowWindow();
    ASSERT_TRUE(host.window());
    PumpWhile([&] { return closer.own() == 0; }, 3000);
    // Answering the box uncovers the window, which paints again: the same failure is
    // not shown again (it would come back for ever).
    PumpFor(1500);
    EXPECT_EQ(1, closer.own()) << "boxes for the missing first picture";
    EXPECT_EQ(L"Pixavon", closer.caption());
    EXPECT_FALSE(host.WindowGone());
}

TEST(SlidePictures, AnimationTriesTheMissingPictureAtEveryStep) {
    BoxCloser closer;
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|missing.png")));
    host.Command(ID_SHOW_NEXT);
    // 18 steps and the last frame each draw the missing picture once.
    PumpWhile([&] { return closer.workers() < 19; }, 8000);
    PumpFor(500);
    EXPECT_EQ(19, closer.workers());
    EXPECT_GE(closer.own(), 1) << "the in-place paint before the animation";
    EXPECT_FALSE(host.WindowGone());
    // Still usable: the left arrow area goes back to the first picture.
    host.Command(ID_SHOW_PREVIOUS);
    PumpFor(800);
    EXPECT_TRUE(ColourIs(host.Pixel(325, 100), kRed, 6));
}

TEST(SlidePictures, BrokenFileAndEmptyNameShowTheBox) {
    BoxCloser closer;
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg||broken.jpg")));
    host.Command(ID_SHOW_NEXT);  // to the empty name between the separators
    PumpWhile([&] { return closer.workers() < 19; }, 8000);
    PumpFor(300);
    EXPECT_EQ(19, closer.workers());
    host.Command(ID_SHOW_NEXT);  // from it to a file that is no picture: both fail
    PumpWhile([&] { return closer.workers() < 57; }, 10000);
    PumpFor(300);
    EXPECT_EQ(57, closer.workers()) << "each animation draws each of its two pictures 19 times";
    EXPECT_FALSE(host.WindowGone());
}

}  // namespace
