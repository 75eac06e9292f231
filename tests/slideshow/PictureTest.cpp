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

// Watches the load-failure boxes of this process: counts them by thread (the window's
// own or another), the most open at once, and answers them unless told not to.
class BoxCloser {
public:
    explicit BoxCloser(bool answer = true) : m_answer(answer), m_thread([this] { Run(); }) {}
    ~BoxCloser() {
        m_stop = true;
        m_thread.join();
    }
    int own() const { return m_own; }
    int workers() const { return m_workers; }
    int mostOpen() const { return m_mostOpen; }
    int openNow() const { return static_cast<int>(MessageBoxesWithText(kLoadFailed).size()); }
    std::wstring caption() const { return m_caption; }

private:
    void Run() {
        std::vector<HWND> seen;
        while (!m_stop) {
            const std::vector<HWND> open = MessageBoxesWithText(kLoadFailed);
            if (static_cast<int>(open.size()) > m_mostOpen) m_mostOpen = static_cast<int>(open.size());
            for (HWND box : open) {
                bool known = false;
                for (HWND a : seen) known = known || a == box;
                if (known) continue;
                seen.push_back(box);
                if (m_caption.empty()) m_caption = BoxCaption(box);
                if (GetWindowThreadProcessId(box, nullptr) == m_uiThread)
                    ++m_own;
                else
                    ++m_workers;
                if (m_answer) PostMessageW(box, WM_COMMAND, IDOK, 0);
            }
            Sleep(5);
        }
    }
    const bool m_answer;
    const DWORD m_uiThread = GetCurrentThreadId();
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_own{0};
    std::atomic<int> m_workers{0};
    std::atomic<int> m_mostOpen{0};
    std::wstring m_caption;
    std::thread m_thread;
};

// What the platform's decoder shows is shown: GIF, TIFF and ICO besides PNG, JPEG and BMP,
// a camera's 6000 x 4000 JPEG, and a JPEG with a stray byte between two markers, each
// without a failure box. Names that begin with a separator stay inside images\.
TEST(SlidePictures, PicturesThePlatformDecodesAreShown) {
    struct Slide {
        const char* name;
        COLORREF colour;
    };
    const Slide slides[] = {{"slide.gif", kYellow}, {"slide.tif", kBlue},   {"slide.ico", kGreen},
                            {"camera.jpg", kRed},   {"stray.jpg", kRed},    {"\\s2.png", kGreen},
                            {"/s3.jpg", kBlue}};
    BoxCloser closer;
    for (const Slide& slide : slides) {
        SCOPED_TRACE(slide.name);
        SlideshowHost host;
        ASSERT_TRUE(host.Show(SettingsText(60, slide.name)));
        PumpWhile([&] { return !Near(host.Pixel(325, 190), slide.colour, 6); }, 3000);
        for (POINT p : {POINT{2, 2}, POINT{325, 190}, POINT{647, 377}})
            EXPECT_TRUE(ColourIs(host.Pixel(p.x, p.y), slide.colour, 6)) << p.x << "," << p.y;
    }
    PumpFor(200);
    EXPECT_EQ(0, closer.own() + closer.workers()) << "failure boxes";
}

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

TEST(SlidePictures, MissingPictureIsReportedOnceForTheWindow) {
    BoxCloser closer;
    SlideshowHost host;
    ASSERT_TRUE(host.Show(SettingsText(60, "s1.jpg|missing.png")));
    // On to the missing picture and back, twice: 4 animations that each draw it 19 times.
    for (int id : {ID_SHOW_NEXT, ID_SHOW_PREVIOUS, ID_SHOW_NEXT, ID_SHOW_PREVIOUS}) {
        host.Command(id);
        PumpFor(700);
    }
    PumpFor(300);
    EXPECT_EQ(1, closer.own()) << "boxes for the missing picture";
    EXPECT_EQ(0, closer.workers()) << "boxes shown by the animation threads";
    EXPECT_FALSE(host.WindowGone());
    EXPECT_TRUE(ColourIs(host.Pixel(325, 100), kRed, 6));
}

TEST(SlidePictures, EachFailingFileIsReportedOnceOneBoxAtATime) {
    BoxCloser closer;
    SlideshowHost host;
    // An empty name, a file that is no picture, and a name that leads out of images    // (to a picture that exists): three failures.
    ASSERT_TRUE(host.Show(SettingsText(60, "s2.png||broken.jpg|..\\images\\s1.jpg")));
    for (int i = 0; i < 3; ++i) {
        host.Command(ID_SHOW_NEXT);
        PumpFor(700);
    }
    PumpWhile([&] { return closer.own() < 3; }, 3000);
    PumpFor(300);
    EXPECT_EQ(3, closer.own());
    EXPECT_EQ(1, closer.mostOpen());
    // The name with ".." was refused: what was drawn before stays.
    EXPECT_TRUE(ColourIs(host.Pixel(325, 100), kGreen, 6));
    EXPECT_FALSE(host.WindowGone());
}

// Thousands of missing names, switches by hand and by the timer every second, nobody
// answering the box: one box at a time, and the window still closes, taking its box
// with it, with no box after it.
TEST(SlidePictures, ListOfMissingPicturesClosesCleanly) {
    BoxCloser watcher(false);
    std::string names;
    for (int i = 0; i < 5000; ++i) names += "missing" + std::to_string(i) + ".png|";
    SlideshowHost host;
    WriteEncryptedSettings(SlideshowHost::LibraryFolder(), SettingsText(1, names), KESTRANE_SLIDESHOW_PASSPHRASE);
    host.CallShowWindow();
    ASSERT_TRUE(host.window());
    // This thread sits in the box's loop while it is open: the clicks and the close come
    // from another thread, as they would from the user.
    const HWND window = host.window();
    std::thread user([window] {
        for (int i = 0; i < 10; ++i) {
            PostMessageW(window, WM_COMMAND, i % 3 == 2 ? ID_SHOW_PREVIOUS : ID_SHOW_NEXT, 0);
            Sleep(100);
        }
        Sleep(2500);
        PostMessageW(window, WM_COMMAND, IDC_CLOSE_ICON, 0);
    });
    const bool closed = PumpWhile([&] { return !host.WindowGone(); }, 15000);
    user.join();
    ASSERT_TRUE(closed) << "the window did not close";
    EXPECT_EQ(1, watcher.mostOpen()) << "boxes open at once";
    EXPECT_GE(watcher.own(), 1);
    EXPECT_EQ(0, watcher.workers());
    PumpFor(1500);
    EXPECT_EQ(0, watcher.openNow()) << "a box stayed or came after the window was gone";
}

}  // namespace
