// The file utilities and the code-page conversions, under code page 936.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "framework/Handles.h"
#include "winutil/FileUtil.h"
#include "winutil/StringConv.h"

namespace {

// A fresh scratch folder below the work folder (run.sh empties it before each run).
std::string Scratch(const std::string& name) {
    // CreateDirectoryPath also creates \fu the first time it is used.
    const std::string folder = WorkFolder() + "\\fu\\" + name;
    EXPECT_TRUE(CreateDirectoryPath(folder.c_str()));
    return folder;
}

TEST(StringConv, ConvertsInTheActiveCodePage) {
    // Null input gives null output; empty input gives an empty string, not null.
    EXPECT_EQ(nullptr, AnsiToWide(nullptr));
    EXPECT_EQ(nullptr, WideToAnsi(nullptr));
    EXPECT_STREQ(L"", AnsiToWide("").get());
    EXPECT_STREQ("", WideToAnsi(L"").get());
    EXPECT_STREQ(L"说明 ok", AnsiToWide("\xcb\xb5\xc3\xf7 ok").get());
    EXPECT_STREQ("\xcb\xb5\xc3\xf7 ok", WideToAnsi(L"说明 ok").get());
    // After lead byte 0x81 the 0x5C is a trail byte, so only the final backslash converts to a
    // separate L'\\'.
    EXPECT_STREQ(L"乗\\", AnsiToWide("\x81\x5c\\").get());
}

// A character code page 936 cannot express has no narrow form at all: a best-fit
// look-alike ("a" for "\u00e2") or the default "?" would be another path.
TEST(StringConv, WideToAnsiRefusesCharactersOutsideTheCodePage) {
    // The refusal cases below depend on code page 936 being active.
    ASSERT_EQ(936u, GetACP());
    const wchar_t* const lossy[] = {L"\u00e2b.bin", L"C:\\x\\\u00e2\\y", L"\u0e01", L"a\xd800" L"b",
                                    L"\U0001F600"};
    for (const wchar_t* const& text : lossy) {
        // The pointer difference gives the index of the item that failed.
        EXPECT_EQ(nullptr, WideToAnsi(text)) << "item " << (&text - &lossy[0]);
        EXPECT_EQ("", ToAnsi(text));
        // The output starts as "old" to show that a failed conversion clears it.
        std::string narrow = "old";
        EXPECT_FALSE(ToAnsiPath(text, narrow));
        EXPECT_EQ("", narrow);
    }
    std::string narrow;
    EXPECT_TRUE(ToAnsiPath(L"C:\\数据\\说明.txt", narrow));
    EXPECT_EQ("C:\\\xca\xfd\xbe\xdd\\\xcb\xb5\xc3\xf7.txt", narrow);
    // An empty path converts and succeeds, unlike a refused one, although both leave an empty
    // string.
    EXPECT_TRUE(ToAnsiPath(L"", narrow));
    EXPECT_EQ("", narrow);
}

TEST(StringConv, IsAnsiCharAtSkipsTrailBytes) {
    // Read character by character, 乗 (0x81 0x5C) holds no "\" of its own.
    const char text[] = "\x81\x5c\\a.b";
    std::vector<ptrdiff_t> separators, points;
    // Stepping with NextAnsiChar lands only on character starts: offsets 0 (the two-byte
    // character), 2, 3, 4 and 5. The 0x5C at offset 1 is therefore never tested.
    for (const char* p = text; *p; p = NextAnsiChar(p)) {
        if (IsAnsiCharAt(p, '\\')) separators.push_back(p - text);
        if (IsAnsiCharAt(p, '.')) points.push_back(p - text);
    }
    EXPECT_EQ(std::vector<ptrdiff_t>{2}, separators);
    EXPECT_EQ(std::vector<ptrdiff_t>{4}, points);
    // A lead byte on its own is not a whole character.
    EXPECT_FALSE(IsAnsiCharAt(text, '\x81')) << "a lead byte is half a character";
    // An empty string has no character to match, not even the terminator.
    EXPECT_FALSE(IsAnsiCharAt("", '\0'));
}

TEST(FileUtilStrings, CollapseSeparators) {
    const struct {
        std::wstring in, out;
    } wide[] = {
        {L"C:\\a\\\\b", L"C:\\a\\b"},
        {L"C:\\\\\\a\\\\\\\\b\\\\", L"C:\\a\\b\\"},
        {L"\\\\server\\share", L"\\server\\share"},
        {L"", L""},
        {L"C:\\a\\b", L"C:\\a\\b"},
    };
    // Each run of separators becomes one, so the leading double backslash also shrinks to one. A
    // single separator or an empty string comes back unchanged.
    for (const auto& c : wide) EXPECT_EQ(c.out, CollapseSeparators(c.in, L'\\'));
    // Only the given separator collapses; the doubled backslashes stay.
    EXPECT_EQ(L"a/b\\\\c", CollapseSeparators(std::wstring(L"a//b\\\\c"), L'/'));

    const struct {
        std::string in, out;
    } narrow[] = {
        {"C:\\a\\\\\\b", "C:\\a\\b"},
        {"\\\\server\\share", "\\server\\share"},
        // 乗 ends in the byte 0x5C: it is a character, not a separator to collapse.
        {"C:\\\x81\x5c\\x", "C:\\\x81\x5c\\x"},
        {"C:\\\x81\x5c\\\\x", "C:\\\x81\x5c\\x"},
    };
    // In narrow strings the 0x5C after lead byte 0x81 belongs to a character. One backslash after
    // it is therefore no run, while two backslashes after it collapse to one.
    for (const auto& c : narrow) EXPECT_EQ(c.out, CollapseSeparators(c.in, '\\'));
}

TEST(FileUtilStrings, TrimTrailingSeparators) {
    const struct {
        const wchar_t* in;
        const wchar_t* out;
    } cases[] = {{L"C:\\a\\ / \\", L"C:\\a"}, {L"C:\\a", L"C:\\a"}, {L"", L""}, {L"\\\\ /", L""}, {L"a b ", L"a b"}};
    // Trailing backslashes, slashes and spaces are cut in any mix, and a string made only of them
    // becomes empty. The 32-character buffer is large enough for every input.
    for (const auto& c : cases) {
        wchar_t buffer[32];
        wcscpy(buffer, c.in);
        TrimTrailingSeparators(buffer);
        EXPECT_STREQ(c.out, buffer) << c.in;
    }
}

TEST(FileUtilFolders, CreateDirectoryPath) {
    const std::string base = Scratch("create");
    const std::string deep = base + "\\one\\two\\three\\";
    // Each missing level is created, and a trailing separator is accepted.
    EXPECT_TRUE(CreateDirectoryPath(deep.c_str()));
    EXPECT_EQ((std::map<std::string, std::string>{{"one", "<dir>"}, {"one\\two", "<dir>"},
                                                   {"one\\two\\three", "<dir>"}}),
              Snapshot(base));
    // The wide overload handles characters from code page 936.
    EXPECT_TRUE(CreateDirectoryPath(Wide(base + "\\w\\\xcb\xb5\xc3\xf7\\\x81\x5c").c_str()));
    EXPECT_TRUE(PathExists(base + "\\w\\\xcb\xb5\xc3\xf7\\\x81\x5c"));
    // A trail byte of 0x5C must not split the name into two levels.
    EXPECT_TRUE(CreateDirectoryPath((base + "\\n\\\x81\x5c\\x").c_str())) << "a trail byte 0x5C is no separator";
    EXPECT_TRUE(PathExists(base + "\\n\\\x81\x5c\\x"));

    WriteBytes(base + "\\file", "f");
    // An existing file counts as success.
    EXPECT_TRUE(CreateDirectoryPath((base + "\\file").c_str())) << "an existing file counts";
    // Nothing can be created below a file, though.
    EXPECT_FALSE(CreateDirectoryPath((base + "\\file\\below").c_str()));
    // Null, empty, separators only and a bare relative name all fail.
    EXPECT_FALSE(CreateDirectoryPath(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(CreateDirectoryPath(""));
    EXPECT_FALSE(CreateDirectoryPath(L"\\\\\\"));
    EXPECT_FALSE(CreateDirectoryPath("single_relative_name"));
    // Nothing was created relative to the current folder either.
    EXPECT_FALSE(PathExists("single_relative_name"));
}

TEST(FileUtilFolders, MakeDirectory) {
    const std::string base = Scratch("make");
    const struct {
        std::string path;
        int result;
        bool exists;  // afterwards
    } cases[] = {
        {base + "\\a\\b", kFileOk, true},
        {base + "\\c\\", kFileOk, true},
        {"C:", kFileOk, true},
        {"\\\\server\\share\\x", kFileFailed, false},
        {"rel\\dir", kFileFailed, false},
        {"ab", kFileFailed, false},  // short, so it passes the drive test, but has no parent
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The narrow call runs first, so the wide call on the same path finds the folder already
        // there and must still give the same result.
        EXPECT_EQ(c.result, MakeDirectory(c.path.c_str()));
        EXPECT_EQ(c.exists, PathExists(c.path));
        EXPECT_EQ(c.result, MakeDirectory(Wide(c.path).c_str()));
    }
    // Both overloads refuse null.
    EXPECT_EQ(kFileFailed, MakeDirectory(static_cast<const char*>(nullptr)));
    EXPECT_EQ(kFileFailed, MakeDirectory(static_cast<const wchar_t*>(nullptr)));
}

TEST(FileUtilDelete, DeleteDirectoryEmptiesTheTree) {
    // A missing folder and a null path both fail.
    EXPECT_FALSE(DeleteDirectory(Wide(WorkFolder() + "\\fu\\missing").c_str(), true));
    EXPECT_FALSE(DeleteDirectory(nullptr, true));

    const std::string base = Scratch("delete");
    ASSERT_TRUE(CreateDirectoryPath((base + "\\a\\b\\c").c_str()));
    ASSERT_TRUE(CreateDirectoryPath((base + "\\d\\e").c_str()));
    ASSERT_TRUE(CreateDirectoryPath((base + "\\\xcb\xb5\xc3\xf7").c_str()));
    WriteBytes(base + "\\top.txt", "t");
    WriteBytes(base + "\\a\\b\\c\\deep.txt", "d");
    WriteBytes(base + "\\a\\b\\keep.txt", "k");
    WriteBytes(base + "\\d\\e\\x.txt", "x");
    WriteBytes(base + "\\\xcb\xb5\xc3\xf7\\\x81\x5c.txt", "y");
    WriteBytes(base + "\\d\\held.txt", "h");
    // The tree gets a read-only file, a hidden file, and a read-only file that will be held open.
    ASSERT_TRUE(SetFileAttributesA((base + "\\a\\b\\keep.txt").c_str(), FILE_ATTRIBUTE_READONLY));
    ASSERT_TRUE(SetFileAttributesA((base + "\\d\\e\\x.txt").c_str(), FILE_ATTRIBUTE_HIDDEN));
    ASSERT_TRUE(SetFileAttributesA((base + "\\d\\held.txt").c_str(), FILE_ATTRIBUTE_READONLY));

    {
        // A file in use stays, and with it its chain of folders and its read-only flag;
        // the read-only file nobody holds goes, and the folder itself stays.
        const ScopedHandle held(CreateFileA((base + "\\d\\held.txt").c_str(), GENERIC_READ,
                                            FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
        // The handle shares read access only, not delete, so the held file cannot be removed while
        // it is open.
        ASSERT_NE(INVALID_HANDLE_VALUE, held.get());
        // false keeps the base folder. The call still reports success even though the held file
        // and its folder d remain, while the read-only keep.txt and the hidden x.txt are gone.
        EXPECT_TRUE(DeleteDirectory(Wide(base).c_str(), false));
        EXPECT_EQ((std::map<std::string, std::string>{{"d", "<dir>"}, {"d\\held.txt", "h"}}), Snapshot(base));
        // The held file still carries its read-only flag after the failed removal.
        EXPECT_TRUE(GetFileAttributesA((base + "\\d\\held.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    }

    // The handle closed at the end of the block, so this pass removes everything, the base folder
    // included.
    EXPECT_TRUE(DeleteDirectory(Wide(base + "\\").c_str(), true)) << "a trailing separator is fine";
    EXPECT_FALSE(PathExists(base));
}

// The current directory lies on run.sh's scratch drive S:, so that an empty name
// reaching the root of the current drive could only harm that scratch folder.
TEST(FileUtilDelete, EmptyFolderNameIsRefused) {
    // The marker shows that the scratch drive S: is mapped.
    ASSERT_EQ("marker", ReadBytes("S:\\marker.txt")) << "run.sh mapped no scratch drive";
    const auto before = Snapshot("S:");
    // The drive holds three entries before the calls; any loss shows up in the snapshot comparison
    // below.
    ASSERT_EQ(3u, before.size());
    char previous[MAX_PATH];
    ASSERT_NE(0u, GetCurrentDirectoryA(MAX_PATH, previous));
    // With the current folder on S:, an empty name resolved against it could only reach this
    // drive.
    ASSERT_TRUE(SetCurrentDirectoryA("S:\\cwd"));
    const bool keepFolder = DeleteDirectory(L"", false);
    const bool removeFolder = DeleteDirectory(L"", true);
    // The previous folder is restored right after the two calls, before any check runs.
    SetCurrentDirectoryA(previous);
    EXPECT_FALSE(keepFolder);
    EXPECT_FALSE(removeFolder);
    EXPECT_EQ(before, Snapshot("S:"));
}

// run.sh makes links\tree with a Unix symbolic link to a folder outside it, which
// Wine shows as a reparse point. (Wine 8 cannot remove such a link without acting on
// its target, nor make Windows links, so the link itself may stay here.)
TEST(FileUtilDelete, LinksAreNotFollowed) {
    const std::string links = WorkFolder() + "\\links";
    // keep.txt is reachable through the link, which shows the link leads into the outside folder.
    ASSERT_TRUE(PathExists(links + "\\tree\\folder_link\\keep.txt")) << "run.sh made no link";
    const DWORD attributes = GetFileAttributesA((links + "\\tree\\folder_link").c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    ASSERT_TRUE(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
    const auto outside = Snapshot(links + "\\outside");
    // The outside folder holds two entries, and they must be unchanged after the delete.
    ASSERT_EQ(2u, outside.size());

    EXPECT_TRUE(DeleteDirectory(Wide(links + "\\tree").c_str(), true));
    // The real subfolder goes; the test does not require the link itself to be gone.
    EXPECT_FALSE(PathExists(links + "\\tree\\sub"));
    // Nothing reached through the link was deleted.
    EXPECT_EQ(outside, Snapshot(links + "\\outside"));
}

TEST(FileUtilShell, ShellDelete) {
    EXPECT_EQ(kFileFailed, ShellDelete(nullptr, false, false));
    // A path that does not exist counts as success (0), unlike null.
    EXPECT_EQ(0, ShellDelete(Wide(WorkFolder() + "\\fu\\missing").c_str(), false, false));

    const std::string base = Scratch("shelldelete");
    ASSERT_TRUE(CreateDirectoryPath((base + "\\tree\\sub").c_str()));
    WriteBytes(base + "\\tree\\sub\\f.txt", "f");
    WriteBytes(base + "\\single.txt", "s");
    WriteBytes(base + "\\stays.txt", "s");
    // Doubled and trailing separators are accepted, and the whole tree goes.
    EXPECT_EQ(0, ShellDelete(Wide(base + "\\\\tree\\\\\\").c_str(), false, false));
    EXPECT_EQ(0, ShellDelete(Wide(base + "\\single.txt").c_str(), false, false));
    // Only the file that was never named remains.
    EXPECT_EQ((std::map<std::string, std::string>{{"stays.txt", "s"}}), Snapshot(base));
}

TEST(FileUtilShell, ShellMove) {
    const std::string base = Scratch("move");
    WriteBytes(base + "\\f.txt", "moved");
    EXPECT_EQ(kFileFailed, ShellMove(nullptr, base.c_str()));
    EXPECT_EQ(kFileFailed, ShellMove((base + "\\missing.txt").c_str(), base.c_str()));
    EXPECT_EQ(kFileFailed, ShellMove((base + "\\f.txt").c_str(), nullptr));
    // A relative destination, or one longer than MAX_PATH, gives kFileNoDestination rather than
    // kFileFailed. The source survives these calls, as the move below shows.
    EXPECT_EQ(kFileNoDestination, ShellMove((base + "\\f.txt").c_str(), "relative\\dest"));
    EXPECT_EQ(kFileNoDestination,
              ShellMove((base + "\\f.txt").c_str(), (base + "\\" + std::string(300, 'x')).c_str()));

    // The missing folders new and new\dest are created, and the file moves into dest under its own
    // name. Doubled separators on either side are accepted.
    EXPECT_EQ(0, ShellMove((base + "\\\\f.txt").c_str(), (base + "\\new\\\\dest").c_str()));
    EXPECT_EQ((std::map<std::string, std::string>{{"new", "<dir>"}, {"new\\dest", "<dir>"},
                                                   {"new\\dest\\f.txt", "moved"}}),
              Snapshot(base));
}

TEST(FileUtilShell, ShellRename) {
    const std::string base = Scratch("rename");
    WriteBytes(base + "\\old.txt", "r");
    EXPECT_FALSE(ShellRename((base + "\\missing.txt").c_str(), "x.txt"));
    EXPECT_FALSE(ShellRename(nullptr, "x.txt"));
    // A bare new name renames the file within the same folder.
    EXPECT_TRUE(ShellRename((base + "\\old.txt").c_str(), "new.txt"));
    // A full destination path works too.
    EXPECT_TRUE(ShellRename((base + "\\new.txt").c_str(), (base + "\\full.txt").c_str()));
    EXPECT_EQ((std::map<std::string, std::string>{{"full.txt", "r"}}), Snapshot(base));
}

}  // namespace
