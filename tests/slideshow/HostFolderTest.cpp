// The library's folder as hosts meet it: shared by two host processes at once, and not
// writable (an install the user cannot write to). The driver runs these with the
// settings it wrote itself (KESTRANE_SLIDESHOW_SHARED set): two copies of this program
// at once, then one with the library's folder read-only.
#include <gtest/gtest.h>

#include <cstdlib>

#include <kestrane_settings.h>

#include "SlideTestSupport.h"

namespace {

bool SettingsFromTheDriver() { return std::getenv("KESTRANE_SLIDESHOW_SHARED") != nullptr; }

// Shows the slides (s1.jpg first) and closes them, rounds times.
void ShowAndClose(int rounds) {
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        SlideshowHost host;
        ASSERT_TRUE(host.loaded());
        host.CallShowWindow();
        ASSERT_TRUE(host.window()) << "no slideshow window (no pictures read?)";
        ASSERT_TRUE(PumpWhile(
            [&] {
                RECT rect{};
                GetWindowRect(host.window(), &rect);
                return rect.right - rect.left != 650;
            },
            3000));
        PumpWhile([&] { return !Near(host.Pixel(325, 100), kRed); }, 2000);
        EXPECT_TRUE(ColourIs(host.Pixel(325, 100), kRed));
    }
}

TEST(HostFolders, HostsAtOnceAllShowTheSlides) {
    if (!SettingsFromTheDriver())
        WriteEncryptedSettings(SlideshowHost::LibraryFolder(), SettingsText(60, "s1.jpg|s2.png"),
                               KESTRANE_SLIDESHOW_PASSPHRASE);
    const std::vector<std::string> before = FolderNames(SlideshowHost::LibraryFolder());
    ShowAndClose(8);
    EXPECT_EQ(before, FolderNames(SlideshowHost::LibraryFolder())) << "something was written beside the library";
}

TEST(HostFolders, ReadOnlyLibraryFolderStillShowsTheSlides) {
    const std::string probe = SlideshowHost::LibraryFolder() + "\\probe.tmp";
    HANDLE file = CreateFileA(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file != INVALID_HANDLE_VALUE) {
        CloseHandle(file);
        GTEST_SKIP() << "the library's folder can be written (the driver runs this with it read-only)";
    }
    ShowAndClose(2);
}

}  // namespace
