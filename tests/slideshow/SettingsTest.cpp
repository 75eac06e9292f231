// Reading the encrypted settings: defaults, limits, and the temporary file that must
// never outlive the read nor be read when it was not written by it.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include <kestrane_settings.h>

#include "SlideTestSupport.h"
#include "slideshow/SlideSettings.h"

namespace {

const char* const kPassphrase = KESTRANE_SLIDESHOW_PASSPHRASE;

// How a case puts its settings on disk: kPlain writes the text unencrypted under the encrypted
// file's name, kOtherPassphrase encrypts it with a passphrase the read does not use, and kMissing
// leaves the folder empty.
enum class Form { kEncrypted, kPlain, kOtherPassphrase, kMissing };

// One row of the table: the text to write and what the read is expected to yield from it.
struct SettingsCase {
    const char* name;
    Form form;
    std::string text;
    int32_t switchTime;
    std::vector<std::wstring> images;
    ButtonArea button;  // x = -1: none
};

// Builds the expected button from its four numbers in the order the file gives them, so Area(10,
// 20, 30, 40) matches buttonPosition=10,20,30,40.
ButtonArea Area(int x, int y, int w, int h) {
    ButtonArea area;
    area.x = x;
    area.y = y;
    area.width = w;
    area.height = h;
    return area;
}

// The expected button when there is none; the test compares only its x for such cases.
const ButtonArea kNone;

// Lets gtest print a failing case by its name instead of its bytes.
std::ostream& operator<<(std::ostream& out, const SettingsCase& c) { return out << c.name; }

class SettingsTable : public testing::TestWithParam<SettingsCase> {};

TEST_P(SettingsTable, ReadsWhatTheFileSays) {
    const SettingsCase& c = GetParam();
    const std::string folder = FreshFolder("settings");
    // kMissing writes nothing, so FreshFolder's empty folder is read as it is.
    switch (c.form) {
    case Form::kEncrypted:
        WriteEncryptedSettings(folder, c.text, kPassphrase);
        break;
    case Form::kPlain:
        WriteBytes(folder + "\\sys_window.ini", c.text);
        break;
    case Form::kOtherPassphrase:
        WriteEncryptedSettings(folder, c.text, "Another-Passphrase-00000");
        break;
    case Form::kMissing:
        break;
    }
    // Every form is read with the same passphrase, so a plain file or one made with another
    // passphrase must give the defaults listed in the table.
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    EXPECT_EQ(c.switchTime, settings.nSwitchTime);
    EXPECT_EQ(c.images, settings.images);
    EXPECT_EQ(c.button.x, settings.button.x);
    // When no button is expected, only x is pinned; the other three fields of an absent button are
    // left unchecked.
    if (c.button.x != -1) {
        EXPECT_EQ(c.button.y, settings.button.y);
        EXPECT_EQ(c.button.width, settings.button.width);
        EXPECT_EQ(c.button.height, settings.button.height);
    }
    // Checked for every form, including the ones whose decryption fails.
    EXPECT_FALSE(FileExists(folder + "\\sys_window_temp.ini")) << "the decrypted settings stayed on disk";
}

// Switch time 5, three names and a four-part button, none of them equal to the defaults, so a read
// that falls back to defaults is told apart from one that read this text.
const std::string kFull = "[Images]\r\nswitchTime=5\r\nswitchImages=a.jpg|b.png|c.jpg\r\nbuttonPosition=10,20,30,40\r\n";

// The rows set out the defaults (switch time 3, no pictures, no button), a switch time held
// between 1 and kMaxSwitchTime, a button kept only with exactly four parts and with spaces
// trimmed, and an empty name between two separators kept while a trailing one is dropped. The
// lambda names each instance after the case's name field, so those names must be unique.
INSTANTIATE_TEST_SUITE_P(
    Cases, SettingsTable,
    testing::Values(
        SettingsCase{"all_three", Form::kEncrypted, kFull, 5, {L"a.jpg", L"b.png", L"c.jpg"}, Area(10, 20, 30, 40)},
        SettingsCase{"missing_file", Form::kMissing, "", 3, {}, kNone},
        SettingsCase{"plain_file_not_read", Form::kPlain, kFull, 3, {}, kNone},
        SettingsCase{"wrong_passphrase", Form::kOtherPassphrase, kFull, 3, {}, kNone},
        SettingsCase{"no_button", Form::kEncrypted, SettingsText(4, "a.jpg|b.jpg"), 4, {L"a.jpg", L"b.jpg"}, kNone},
        SettingsCase{"button_three_parts", Form::kEncrypted, SettingsText(3, "a.jpg", "1,2,3"), 3, {L"a.jpg"}, kNone},
        SettingsCase{"button_five_parts", Form::kEncrypted, SettingsText(3, "a.jpg", "1,2,3,4,5"), 3, {L"a.jpg"},
                     kNone},
        SettingsCase{"button_spaces", Form::kEncrypted, SettingsText(3, "a.jpg", " 245, 288 ,160,46 "), 3,
                     {L"a.jpg"}, Area(245, 288, 160, 46)},
        SettingsCase{"switch_time_one", Form::kEncrypted, SettingsText(1, "a.jpg"), 1, {L"a.jpg"}, kNone},
        SettingsCase{"switch_time_zero_is_one", Form::kEncrypted, SettingsText(0, "a.jpg"), 1, {L"a.jpg"}, kNone},
        SettingsCase{"switch_time_negative_is_one", Form::kEncrypted, SettingsText(-7, "a.jpg"), 1, {L"a.jpg"},
                     kNone},
        SettingsCase{"switch_time_capped", Form::kEncrypted, SettingsText(2000000000, "a.jpg"), kMaxSwitchTime,
                     {L"a.jpg"}, kNone},
        SettingsCase{"no_switch_time", Form::kEncrypted, "[Images]\r\nswitchImages=a.jpg\r\n", 3, {L"a.jpg"}, kNone},
        SettingsCase{"trailing_and_doubled_separators", Form::kEncrypted, SettingsText(3, "a.jpg||b.jpg|"), 3,
                     {L"a.jpg", L"", L"b.jpg"}, kNone},
        SettingsCase{"other_section_ignored", Form::kEncrypted, "[Other]\r\nswitchImages=a.jpg\r\n", 3, {}, kNone},
        // Names in code page 936 (GBK bytes of "幻灯片.jpg" and "第二.png").
        SettingsCase{"names_in_code_page_936", Form::kEncrypted,
                     SettingsText(3, "\xBB\xC3\xB5\xC6\xC6\xAC.jpg|\xB5\xDA\xB6\xFE.png"), 3,
                     {L"幻灯片.jpg", L"第二.png"}, kNone}),
    [](const testing::TestParamInfo<SettingsCase>& param) { return std::string(param.param.name); });

TEST(Settings, ValueIsCutAtTheBuffer) {
    const std::string folder = FreshFolder("settings");
    // One name of 600000 single-byte characters with no separator, so it gives one picture longer
    // than the buffer.
    WriteEncryptedSettings(folder, SettingsText(3, std::string(600000, 'x')), kPassphrase);
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    ASSERT_EQ(1u, settings.images.size());
    // 511999 is one less than the 512000 bytes the buffer holds.
    EXPECT_EQ(511999u, settings.images[0].size());
}

// The buffer holds 512000 bytes of the settings text: 300,000 characters of two bytes each
// are cut after 255,999 of them (a character that does not fit whole is left out).
TEST(Settings, ValueIsCutAtTheBuffersBytes) {
    const std::string folder = FreshFolder("settings");
    std::string names;
    // 300000 two-byte characters make 600000 bytes, again past the buffer.
    for (int i = 0; i < 300000; ++i) names += "\xBB\xC3";  // 幻
    WriteEncryptedSettings(folder, SettingsText(3, names), kPassphrase);
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    ASSERT_EQ(1u, settings.images.size());
    EXPECT_EQ(255999u, settings.images[0].size());
    EXPECT_EQ(std::wstring::npos, settings.images[0].find_first_not_of(L'幻'));
}

// A host may give its thread a locale other than the system's: the names are read in the
// code page of the thread that reads them.
TEST(Settings, NamesAreReadInTheCallingThreadsCodePage) {
    // The third case uses the system's own code page, so the test needs 936 as the ANSI code page;
    // only then do the other two locales read the same bytes differently from the system.
    ASSERT_EQ(936u, GetACP());
    struct Case {
        LCID locale;
        std::string names;
        std::vector<std::wstring> images;
    };
    const Case cases[] = {
        // Shift-JIS (932): "スライド.jpg|絵.png".
        {MAKELCID(MAKELANGID(LANG_JAPANESE, SUBLANG_JAPANESE_JAPAN), SORT_DEFAULT),
         "\x83\x58\x83\x89\x83\x43\x83\x68.jpg|\x8A\x47.png", {L"スライド.jpg", L"絵.png"}},
        // Windows-1252: "Àétés.jpg".
        {MAKELCID(MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), SORT_DEFAULT), "\xC0\xE9t\xE9s.jpg", {L"Àétés.jpg"}},
        // The system's own (936), for the other two to differ from.
        {MAKELCID(MAKELANGID(LANG_CHINESE, SUBLANG_CHINESE_SIMPLIFIED), SORT_DEFAULT), "\xBB\xC3.jpg", {L"幻.jpg"}},
    };
    for (const Case& c : cases) {
        const std::string folder = FreshFolder("settings");
        WriteEncryptedSettings(folder, SettingsText(3, c.names), kPassphrase);
        SlideSettings settings;
        // The read runs inside the callback given to OnThreadWithLocale with the case's locale;
        // read in code page 936 instead, the first two cases' bytes would give other characters.
        OnThreadWithLocale(c.locale, [&] { settings = ReadSlideSettings(folder, kPassphrase); });
        EXPECT_EQ(c.images, settings.images) << std::hex << c.locale;
    }
}

// Each form leaves a read-only temporary file holding kFull next to settings that cannot be used,
// so finding a.jpg, b.png and c.jpg would mean the leftover had been read.
TEST(Settings, LeftoverTemporaryFileIsNeverRead) {
    // An earlier run died between decrypting and deleting: its plain settings are there,
    // but the encrypted file is gone (or cannot be decrypted).
    for (Form form : {Form::kMissing, Form::kOtherPassphrase, Form::kPlain}) {
        const std::string folder = FreshFolder("settings");
        if (form == Form::kOtherPassphrase) WriteEncryptedSettings(folder, kFull, "Another-Passphrase-00000");
        if (form == Form::kPlain) WriteBytes(folder + "\\sys_window.ini", "not settings");
        WriteBytes(folder + "\\sys_window_temp.ini", kFull);
        // Read-only, so the check that the file is gone also needs the read to remove a file that
        // refuses plain deletion.
        SetFileAttributesA((folder + "\\sys_window_temp.ini").c_str(), FILE_ATTRIBUTE_READONLY);
        const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
        EXPECT_TRUE(settings.images.empty()) << static_cast<int>(form);
        EXPECT_EQ(3, settings.nSwitchTime);
        EXPECT_FALSE(FileExists(folder + "\\sys_window_temp.ini")) << static_cast<int>(form);
    }
}

// The leftover holds kFull (switch time 5, three names), while the encrypted file holds switch
// time 2 and new.jpg, so the expected values tell which of the two was read.
TEST(Settings, LeftoverIsReplacedByThisRead) {
    const std::string folder = FreshFolder("settings");
    WriteEncryptedSettings(folder, SettingsText(2, "new.jpg"), kPassphrase);
    WriteBytes(folder + "\\sys_window_temp.ini", kFull);
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    EXPECT_EQ(std::vector<std::wstring>{L"new.jpg"}, settings.images);
    EXPECT_EQ(2, settings.nSwitchTime);
    EXPECT_FALSE(FileExists(folder + "\\sys_window_temp.ini"));
}

TEST(Settings, FolderNamedLikeTheOldTemporaryFileChangesNothing) {
    // Older versions needed that name free to decrypt into; the folder (not ours) stays.
    const std::string folder = FreshFolder("settings");
    WriteEncryptedSettings(folder, kFull, kPassphrase);
    // A folder sits where the temporary file's name is; the read must still succeed and leave the
    // folder in place.
    ASSERT_TRUE(CreateDirectoryA((folder + "\\sys_window_temp.ini").c_str(), nullptr));
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    EXPECT_EQ((std::vector<std::wstring>{L"a.jpg", L"b.png", L"c.jpg"}), settings.images);
    EXPECT_EQ(5, settings.nSwitchTime);
    const DWORD attributes = GetFileAttributesA((folder + "\\sys_window_temp.ini").c_str());
    EXPECT_TRUE(attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY));
}

TEST(Settings, ReadingWritesNothingBesideTheSettings) {
    const std::string folder = FreshFolder("settings");
    WriteEncryptedSettings(folder, kFull, kPassphrase);
    // FolderNames is sorted and includes "." and "..", so the two listings are equal only if the
    // read leaves no new or removed name behind.
    const std::vector<std::string> before = FolderNames(folder);
    const SlideSettings settings = ReadSlideSettings(folder, kPassphrase);
    EXPECT_EQ(3u, settings.images.size());
    EXPECT_EQ(before, FolderNames(folder));
}

// Two readers at once once deleted each other's decrypted file and found no pictures.
TEST(Settings, ThreadsReadingAtOnceAllFindThePictures) {
    const std::string folder = FreshFolder("settings");
    WriteEncryptedSettings(folder, kFull, kPassphrase);
    std::atomic<int> empty{0};
    // Each of the two threads reads 20 times; any read that does not find all three pictures of
    // kFull adds one to empty.
    auto reader = [&] {
        for (int i = 0; i < 20; ++i)
            if (ReadSlideSettings(folder, kPassphrase).images.size() != 3) ++empty;
    };
    std::thread first(reader), second(reader);
    first.join();
    second.join();
    EXPECT_EQ(0, empty.load());
}

TEST(Settings, MissingFolderGivesDefaults) {
    // The absent folder is never created inside the fresh folder, so the read has neither a folder
    // nor a file.
    const SlideSettings settings = ReadSlideSettings(FreshFolder("settings") + "\\absent", kPassphrase);
    EXPECT_TRUE(settings.images.empty());
    EXPECT_EQ(3, settings.nSwitchTime);
}

}  // namespace
