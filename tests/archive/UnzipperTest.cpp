// Unzipper against archives written by Info-ZIP, 7-Zip and Python's zipfile, and
// against hostile archives (made by make_fixtures.py, which run.sh calls first).
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <string>
#include <vector>

#include "TestFiles.h"
#include "archive/Unzipper.h"
#include "winutil/StringConv.h"

namespace {

// Every archive and source tree a test reads sits under WorkFolder()\fixtures, and the run is
// expected to have made them before this program starts.
std::string Fixture(const std::string& name) { return WorkFolder() + "\\fixtures\\" + name; }

// A fresh folder for one test's output.
std::string Target(const std::string& name) {
    // Target only builds the name and checks that the folder is not there yet. It never creates
    // the folder, so tests such as EmptyArchiveFailsAtOnce can assert that a failed ExtractAll
    // left no folder behind.
    const std::string folder = WorkFolder() + "\\out\\" + name;
    EXPECT_FALSE(PathExists(folder)) << folder << " left from an earlier run";
    return folder;
}

// Collects szName for every entry the extension filter lets through, in directory order. A null or
// empty extension visits every entry, as the FiltersByExtension table shows.
std::vector<std::string> EntryNames(Unzipper& zip, const char* extension) {
    std::vector<std::string> names;
    UnzipEntryInfo info;
    for (bool more = zip.GotoFirstEntry(extension); more; more = zip.GotoNextEntry(extension)) {
        EXPECT_TRUE(zip.GetEntryInfo(info));
        names.push_back(info.szName);
    }
    return names;
}

// Packs a time the way dwDosDateTime holds it: the date in the high 16 bits and the time in the
// low 16, with seconds halved. For 2016-09-29 10:51:08 the date is (36<<9)|(9<<5)|29 and the time
// is (10<<11)|(51<<5)|4.
DWORD DosStamp(int year, int month, int day, int hour, int minute, int second) {
    const DWORD date = static_cast<DWORD>(((year - 1980) << 9) | (month << 5) | day);
    const DWORD time = static_cast<DWORD>((hour << 11) | (minute << 5) | (second / 2));
    return (date << 16) | time;
}

// The three failing opens (null, empty, missing) leave the object closed. That is why the
// following CloseZip reports false and the count is 0.
TEST(UnzipperOpen, OpensClosesAndNamesTheDefaultFolder) {
    Unzipper zip;
    EXPECT_FALSE(zip.OpenZip(nullptr));
    EXPECT_FALSE(zip.OpenZip(""));
    EXPECT_FALSE(zip.OpenZip(Fixture("missing.zip").c_str()));
    EXPECT_FALSE(zip.CloseZip()) << "nothing was open";
    EXPECT_EQ(0, zip.GetEntryCount());

    ASSERT_TRUE(zip.OpenZip(Fixture("zip_stored.zip").c_str()));
    // DefaultFolder is the archive's path with ".zip" cut off, which is where ExtractAll unpacks
    // when it is given a null target.
    EXPECT_STREQ(Fixture("zip_stored").c_str(), zip.DefaultFolder());
    EXPECT_EQ(6, zip.GetEntryCount());
    // A second OpenZip without CloseZip must succeed and then report the second archive's own six
    // entries.
    ASSERT_TRUE(zip.OpenZip(Fixture("ext.zip").c_str())) << "a second open replaces the first";
    EXPECT_EQ(6, zip.GetEntryCount());
    EXPECT_TRUE(zip.CloseZip());
    // After CloseZip the default folder is empty, and every entry call fails instead of acting on
    // the archive that was closed.
    EXPECT_STREQ("", zip.DefaultFolder());
    EXPECT_EQ(0, zip.GetEntryCount());
    UnzipEntryInfo info;
    EXPECT_FALSE(zip.GetEntryInfo(info));
    EXPECT_FALSE(zip.ExtractEntry(WorkFolder().c_str(), false));
    EXPECT_FALSE(zip.ExtractAll(WorkFolder().c_str(), false));

    // The constructor that takes a path opens the archive at once. A truncated archive leaves the
    // object with no entries, so its count is 0.
    Unzipper opened(Fixture("ext.zip").c_str());
    EXPECT_EQ(6, opened.GetEntryCount());
    EXPECT_FALSE(Unzipper(Fixture("truncated.zip").c_str()).GetEntryCount());
}

TEST(UnzipperEntries, ReportsWhatTheDirectoryHolds) {
    Unzipper zip(Fixture("times_attrs.zip").c_str());
    ASSERT_TRUE(zip.GotoFirstEntry());
    UnzipEntryInfo info;
    ASSERT_TRUE(zip.GetEntryInfo(info));
    EXPECT_STREQ("stamp.txt", info.szName);
    // Method 8 is deflate and 0, in the cases further down, is stored, as the zip format numbers
    // them.
    EXPECT_EQ(8u, info.dwCompressionMethod);
    EXPECT_EQ(DosStamp(2016, 9, 29, 10, 51, 8), info.dwDosDateTime);
    // The recorded CRC-32 must equal zlib's crc32 over the five content bytes "stamp".
    EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>("stamp"), 5), info.dwCrc32);
    EXPECT_EQ(5u, info.dwUncompressedSize);
    // 0x20 is FILE_ATTRIBUTE_ARCHIVE, the attribute byte a Windows tool records for a plain file.
    EXPECT_EQ(0x20u, info.dwExternalAttributes);
    EXPECT_FALSE(info.bFolder);

    ASSERT_TRUE(zip.OpenZip(Fixture("ansi_names.zip").c_str()));
    ASSERT_TRUE(zip.GotoFirstEntry());
    ASSERT_TRUE(zip.GetEntryInfo(info));
    // Names come back in the ANSI code page with "/" turned into "\", and the trailing separator
    // is what sets bFolder.
    EXPECT_STREQ("\xcb\xb5\xc3\xf7\\", info.szName) << "说明/ in code page 936, separator turned";
    EXPECT_TRUE(info.bFolder);
    ASSERT_TRUE(zip.GotoNextEntry());
    ASSERT_TRUE(zip.GetEntryInfo(info));
    // The expected name keeps 0x81 0x5C as one character. A byte-by-byte scan would take the 0x5C
    // for a separator and split the name.
    EXPECT_STREQ("\xcb\xb5\xc3\xf7\\\x81\x5c.txt", info.szName) << "乗's trail byte is 0x5C";
}

TEST(UnzipperEntries, FiltersByExtension) {
    Unzipper zip(Fixture("ext.zip").c_str());
    // Matching ignores case and a leading dot, looks only at the last extension (e.txt.gz is not
    // "txt"), and never matches the folder entry "c\" when a filter is given.
    const struct {
        const char* extension;
        std::vector<std::string> names;
    } cases[] = {
        {nullptr, {"a.TXT", "b.bin", "c\\", "c\\d.txt", "e.txt.gz", "f.txt"}},
        {"", {"a.TXT", "b.bin", "c\\", "c\\d.txt", "e.txt.gz", "f.txt"}},
        {"txt", {"a.TXT", "c\\d.txt", "f.txt"}},
        {".TxT", {"a.TXT", "c\\d.txt", "f.txt"}},
        {"gz", {"e.txt.gz"}},
        {"zip", {}},
    };
    // The one Unzipper serves every case, so each EntryNames call restarts with GotoFirstEntry,
    // wherever the previous walk stopped.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.extension ? c.extension : "(null)");
        EXPECT_EQ(c.names, EntryNames(zip, c.extension));
    }
}

// The same tree packed by three programs, stored and deflated, unpacks to the same files.
TEST(UnzipperExtract, ToolArchivesGiveTheSourceFiles) {
    const std::string src = Fixture("src");
    // Snapshot maps each relative path to the file's bytes or to "<dir>". Checking for six items
    // first makes a missing fixture fail here and not as a confusing mismatch later.
    const auto expected = Snapshot(src);
    ASSERT_EQ(6u, expected.size());
    // Each tool's archive of the same tree, with the method its binary entry is expected to use.
    const struct {
        const char* archive;
        DWORD method;
    } cases[] = {{"zip_stored.zip", 0}, {"zip_deflated.zip", 8}, {"7z_deflated.zip", 8},
                 {"py_stored.zip", 0},  {"py_deflated.zip", 8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        Unzipper zip(Fixture(c.archive).c_str());
        // The one "bin" entry is the file whose compression method tells stored from deflated for
        // that tool.
        ASSERT_TRUE(zip.GotoFirstEntry("bin"));
        UnzipEntryInfo info;
        ASSERT_TRUE(zip.GetEntryInfo(info));
        EXPECT_EQ(c.method, info.dwCompressionMethod);
        const std::string target = Target(c.archive);
        EXPECT_TRUE(zip.ExtractAll(target.c_str(), false));
        EXPECT_EQ(expected, Snapshot(target));
    }
}

TEST(UnzipperExtract, ArchiveShapes) {
    using Tree = std::map<std::string, std::string>;
    // ignorePaths is passed through to ExtractAll. tree is the whole target afterwards, as
    // Snapshot reports it.
    const struct {
        const char* archive;
        bool ignorePaths;
        bool result;
        Tree tree;
    } cases[] = {
        {"folders_only.zip", false, true, {{"a", "<dir>"}, {"a\\b", "<dir>"}, {"c", "<dir>"}}},
        {"no_folders.zip", false, true,
         {{"v.txt", "v"}, {"x", "<dir>"}, {"x\\w.txt", "w"}, {"x\\y", "<dir>"}, {"x\\y\\z.txt", "z"}}},
        {"ignore.zip", false, true,
         {{"a", "<dir>"}, {"a\\b", "<dir>"}, {"a\\b\\c.txt", "c"}, {"d.txt", "d"}}},
        // Folder entries keep their full names; files land directly in the folder.
        {"ignore.zip", true, true, {{"a", "<dir>"}, {"a\\b", "<dir>"}, {"c.txt", "c"}, {"d.txt", "d"}}},
        {"ansi_names.zip", false, true,
         {{"\xcb\xb5\xc3\xf7", "<dir>"}, {"\xcb\xb5\xc3\xf7\\\x81\x5c.txt", "\x81\x5c"},
          {"\x81\x5c", "<dir>"}, {"\x81\x5c\\\xb1\xed.txt", "t"}}},
        // A name ending in "/" is a folder even without the folder attribute.
        {"folder_no_attr.zip", false, true, {{"plain", "<dir>"}, {"plain\\in.txt", "in"}}},
    };
    // n gives each case a folder of its own, which matters because ignore.zip appears twice.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.archive) + (c.ignorePaths ? " ignoring paths" : ""));
        Unzipper zip(Fixture(c.archive).c_str());
        const std::string target = Target("shape" + std::to_string(n++));
        // Both the result and the full tree are compared, so extra or missing folders show up as
        // well as wrong contents.
        EXPECT_EQ(c.result, zip.ExtractAll(target.c_str(), c.ignorePaths));
        EXPECT_EQ(c.tree, Snapshot(target));
    }
}

// An archive with no entries opens but holds nothing.
TEST(UnzipperExtract, EmptyArchiveFailsAtOnce) {
    Unzipper zip(Fixture("empty.zip").c_str());
    EXPECT_EQ(0, zip.GetEntryCount());
    const std::string target = Target("empty");
    // ExtractAll fails before it creates anything, so the target folder must not exist afterwards.
    EXPECT_FALSE(zip.ExtractAll(target.c_str(), false));
    EXPECT_FALSE(PathExists(target));
}

TEST(UnzipperExtract, DefaultFolderIsTheArchiveWithoutExtension) {
    Unzipper zip(Fixture("default\\pack.zip").c_str());
    // A null target unpacks into DefaultFolder, here fixtures\default\pack, beside the archive.
    EXPECT_TRUE(zip.ExtractAll(nullptr, false));
    EXPECT_EQ("default", ReadBytes(Fixture("default\\pack\\top.txt")));
}

TEST(UnzipperExtract, SingleEntryByExtension) {
    Unzipper zip(Fixture("no_folders.zip").c_str());
    const std::string target = Target("single");
    // The second "txt" entry is x\w.txt. ExtractEntry creates the folder x it needs and writes
    // nothing else.
    ASSERT_TRUE(zip.GotoFirstEntry("txt"));
    ASSERT_TRUE(zip.GotoNextEntry("txt"));
    EXPECT_TRUE(zip.ExtractEntry(target.c_str(), false));
    EXPECT_EQ((std::map<std::string, std::string>{{"x", "<dir>"}, {"x\\w.txt", "w"}}), Snapshot(target));
}

// The driver runs this program with TZ=Asia/Shanghai and checks the Unix mtime too.
TEST(UnzipperExtract, RestoresTimesAndAttributes) {
    Unzipper zip(Fixture("times_attrs.zip").c_str());
    const std::string target = Target("times");
    ASSERT_TRUE(zip.ExtractAll(target.c_str(), false));

    // stamp.txt's last write time, in UTC, is read back.
    HANDLE file = CreateFileA((target + "\\stamp.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    FILETIME created, accessed, written;
    ASSERT_TRUE(GetFileTime(file, &created, &accessed, &written));
    CloseHandle(file);
    FILETIME local;
    SYSTEMTIME wall;
    // The DOS stamp is local wall time, so the UTC write time is converted back to local before
    // the fields are compared.
    ASSERT_TRUE(FileTimeToLocalFileTime(&written, &local));
    ASSERT_TRUE(FileTimeToSystemTime(&local, &wall));
    EXPECT_EQ(2016, wall.wYear);
    EXPECT_EQ(9, wall.wMonth);
    EXPECT_EQ(29, wall.wDay);
    EXPECT_EQ(10, wall.wHour);
    EXPECT_EQ(51, wall.wMinute);
    EXPECT_EQ(8, wall.wSecond);

    // Only the low byte is compared, so bits the file system may add do not count. ARCHIVE alone
    // means neither READONLY nor HIDDEN reached stamp.txt.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE),
              GetFileAttributesA((target + "\\stamp.txt").c_str()) & 0xFF);
    const struct {
        const char* name;
        DWORD flag;
    } flagged[] = {{"readonly.txt", FILE_ATTRIBUTE_READONLY}, {"hidden.txt", FILE_ATTRIBUTE_HIDDEN}};
    for (const auto& c : flagged) {
        const DWORD attributes = GetFileAttributesA((target + "\\" + c.name).c_str());
        ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes) << c.name;
        EXPECT_TRUE(attributes & c.flag) << c.name;
    }
}

// A file at the target that cannot be replaced stops the unpacking and stays as it was.
TEST(UnzipperExtract, IrreplaceableFileAtTheTargetStays) {
    // Each case makes v.txt impossible to replace in a different way: a read-only file, a hidden
    // file, or a file held open without sharing.
    const struct {
        const char* name;
        DWORD attributes;
        bool open;  // held open without sharing while unpacking
    } cases[] = {{"read-only", FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE, false},
                 {"hidden", FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE, false},
                 {"in use", FILE_ATTRIBUTE_ARCHIVE, true}};
    // Target does not create folders, so the parent out folder is made here in case no earlier
    // test made it.
    CreateDirectoryA((WorkFolder() + "\\out").c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string target = Target(std::string("irreplaceable ") + c.name);
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        const std::string existing = target + "\\v.txt";
        WriteBytes(existing, "keep");
        ASSERT_TRUE(SetFileAttributesA(existing.c_str(), c.attributes));
        // This confirms the attributes really took; otherwise the case could pass without testing
        // anything.
        ASSERT_EQ(c.attributes, GetFileAttributesA(existing.c_str()) & 0xFF);
        // Share mode 0 keeps the file locked against any other opener until CloseHandle after
        // ExtractAll.
        HANDLE held = c.open ? CreateFileA(existing.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr)
                             : INVALID_HANDLE_VALUE;
        Unzipper zip(Fixture("no_folders.zip").c_str());
        // Entries before v.txt are already written when it fails, which is why x\y\z.txt exists
        // while v.txt keeps "keep".
        EXPECT_FALSE(zip.ExtractAll(target.c_str(), false)) << "v.txt is the archive's third entry";
        if (held != INVALID_HANDLE_VALUE) CloseHandle(held);
        EXPECT_EQ("keep", ReadBytes(existing));
        EXPECT_EQ("z", ReadBytes(target + "\\x\\y\\z.txt"));
    }
}

// Each hostile archive is unpacked into hostile\<name>\target. Nothing beside the
// target may change, nor the roots of drives C: and Z:.
TEST(UnzipperHostile, NothingLeavesTheTargetFolder) {
    // target is what the target folder holds after both extraction attempts. An empty map means
    // nothing may be written.
    const struct {
        const char* name;
        // Only stops_at_bad writes something: ok.txt, which comes before its bad entry.
        std::map<std::string, std::string> target;  // what the target holds afterwards
    } cases[] = {
        {"dotdot_slash", {}},
        {"dotdot_backslash", {}},
        {"dotdot_inner", {}},
        {"dotdot_folder", {}},
        {"leading_slash", {}},
        {"leading_backslash", {}},
        {"drive", {}},
        {"drive_relative", {}},
        {"stops_at_bad", {{"ok.txt", "ok"}}},
        {"long_target", {}},
        {"long_name", {}},
    };
    const std::string base = WorkFolder() + "\\hostile";
    CreateDirectoryA(base.c_str(), nullptr);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "\\" + c.name;
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        WriteBytes(folder + "\\bystander.txt", "untouched");
        const std::string target = folder + "\\target";
        ASSERT_TRUE(CreateDirectoryA(target.c_str(), nullptr));
        // The whole base is snapshotted, so a write into an earlier case's folder or beside a
        // target shows up as a difference.
        const auto before = Snapshot(base);

        Unzipper zip(Fixture(std::string("hostile_") + c.name + ".zip").c_str());
        // An expected count of one or three entries ties each fixture to its row, so a regenerated
        // fixture with other entries fails here.
        ASSERT_EQ(1 + (c.target.empty() ? 0 : 2), zip.GetEntryCount());
        EXPECT_FALSE(zip.ExtractAll(target.c_str(), false));
        // ExtractAll must fail whether entry paths are kept or ignored.
        EXPECT_FALSE(zip.ExtractAll(target.c_str(), true));

        auto after = Snapshot(base);
        // Files the case allows in the target are checked and then removed from after, so
        // everything else must equal the earlier snapshot.
        for (const auto& entry : c.target) {
            EXPECT_EQ(entry.second, after[std::string(c.name) + "\\target\\" + entry.first]);
            after.erase(std::string(c.name) + "\\target\\" + entry.first);
        }
        EXPECT_EQ(before, after);
        // The drive roots are checked under the file name the fixtures use, including
        // "C:evil.txt", which is relative to the current folder of drive C:.
        EXPECT_FALSE(PathExists("C:\\evil.txt"));
        EXPECT_FALSE(PathExists("Z:\\evil.txt"));
        EXPECT_FALSE(PathExists("C:evil.txt"));
    }
}

// Corrupt data fail the entry, stop the unpacking and leave no file of their own.
TEST(UnzipperHostile, CorruptDataLeaveNoFile) {
    using Tree = std::map<std::string, std::string>;
    // tree is what may remain in the target. crc_stored keeps its good.txt because that entry
    // comes before the corrupt one.
    const struct {
        const char* archive;
        Tree tree;
    } cases[] = {
        {"crc_stored.zip", {{"good.txt", "good"}}},  // a flipped data byte
        {"crc_deflated.zip", {}},                    // clean data, wrong CRC-32 recorded
        {"corrupt_deflate.zip", {}},                 // data the inflater rejects
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        Unzipper zip(Fixture(c.archive).c_str());
        // A count above zero confirms the archive opened, so the failure comes from the entry data
        // and not from the directory.
        ASSERT_GT(zip.GetEntryCount(), 0);
        const std::string target = Target(c.archive);
        EXPECT_FALSE(zip.ExtractAll(target.c_str(), false));
        EXPECT_EQ(c.tree, Snapshot(target));
    }
}

TEST(UnzipperHostile, TruncatedArchiveDoesNotOpen) {
    Unzipper zip;
    // A truncated archive fails to open, so the later ExtractAll acts on a closed object and must
    // not create the target.
    EXPECT_FALSE(zip.OpenZip(Fixture("truncated.zip").c_str()));
    const std::string target = Target("truncated");
    EXPECT_FALSE(zip.ExtractAll(target.c_str(), false));
    EXPECT_FALSE(PathExists(target));
}

}  // namespace

namespace {

// Converts the wide literals with the same ToAnsi used elsewhere, so the expected names match the
// ANSI paths Snapshot reports.
std::string Ansi(const wchar_t* text) { return ToAnsi(text); }

}  // namespace

// Names flagged UTF-8 (bit 11, as current zip tools write names outside ASCII) are read
// as UTF-8 and land under their code page 936 names; unflagged names stay as stored.
TEST(UnzipperNames, Utf8FlaggedNamesAreReadAsUtf8) {
    Unzipper zip(Fixture("utf8_names.zip").c_str());
    const std::string target = Target("utf8_names");
    // The folder names are written in code page 936, while file contents are copied byte for byte.
    EXPECT_TRUE(zip.ExtractAll(target.c_str(), false));
    const std::map<std::string, std::string> expected = {
        {Ansi(L"资料"), "<dir>"},
        {Ansi(L"资料\\说明.txt"), "\xe8\xaf\xb4\xe6\x98\x8e"},  // the content is UTF-8, untouched
        {Ansi(L"乗"), "<dir>"},
        {Ansi(L"乗\\表.txt"), "t"},
        {"plain.txt", "ascii"},
    };
    EXPECT_EQ(expected, Snapshot(target));
}

// A UTF-8 name that code page 936 cannot express is never written under a look-alike:
// the entry fails and unpacking stops there.
TEST(UnzipperNames, Utf8NameOutsideTheCodePageFailsItsEntry) {
    Unzipper zip(Fixture("utf8_outside.zip").c_str());
    // The second "txt" entry is the one whose UTF-8 name has no code page 936 form.
    ASSERT_TRUE(zip.GotoFirstEntry("txt") && zip.GotoNextEntry("txt"));
    UnzipEntryInfo info;
    ASSERT_TRUE(zip.GetEntryInfo(info));
    // The flag is set from the directory alone, before anything is unpacked.
    EXPECT_TRUE(info.bNameOutsideCodePage);
    const std::string target = Target("utf8_outside");
    EXPECT_FALSE(zip.ExtractAll(target.c_str(), false));
    // ok.txt comes before the failing entry and stays. Nothing after it is written.
    EXPECT_EQ((std::map<std::string, std::string>{{"ok.txt", "ok"}}), Snapshot(target));
}

// The check before an install: the whole directory is read, every name meets the
// unpacker's checks, the sizes add up; nothing is written.
TEST(UnzipperCheck, ReadsTheDirectoryAndChecksEveryName) {
    // failed is null where the expected entry name is not compared. size 0 means the default total
    // below applies.
    const struct {
        const char* archive;
        bool passes;
        const char* failed;  // the entry named as failing, "" for the directory itself
        unsigned long long size;
    } cases[] = {
        {"zip_deflated.zip", true, "", 0},
        {"7z_deflated.zip", true, "", 0},
        {"utf8_names.zip", true, "", 6 + 1 + 5},
        {"hostile_stops_at_bad.zip", false, "..\\evil.txt", 0},
        {"hostile_drive.zip", false, "C:\\evil.txt", 0},
        {"hostile_long_target.zip", false, nullptr, 0},
        {"hostile_long_name.zip", false, nullptr, 0},
        {"utf8_outside.zip", false, "caf\xc3\xa2.txt", 0},
        {"broken_directory.zip", false, "", 0},
        {"count_short.zip", false, "", 0},
    };
    // This folder is never created; CheckAll works on names only, which the PathExists check after
    // each case confirms.
    const std::string folder = WorkFolder() + "\\check\\target\\";
    // Only the length of data.bin is used, for the expected total size.
    const std::string sourceSize = ReadBytes(Fixture("src\\docs\\sub\\data.bin"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.archive);
        Unzipper zip(Fixture(c.archive).c_str());
        ASSERT_GT(zip.GetEntryCount(), 0);
        UnzipCheck check;
        EXPECT_EQ(c.passes, zip.CheckAll(folder.c_str(), false, check));
        // The failing entry's name is reported the way GetEntryInfo gives names, with "\" as the
        // separator.
        if (c.failed) {
            EXPECT_STREQ(c.failed, check.szFailedEntry);
        }
        if (c.size) {
            EXPECT_EQ(c.size, check.qwTotalSize);
        }
        // For the five tool archives the total is readme.txt (40 × 25 = 1000 bytes), data.bin,
        // top.txt's 4 bytes and 0 for the empty file. For utf8_names it is 6 + 1 + 5 = 12.
        if (c.passes && !c.size) {
            // readme.txt, data.bin, top.txt and the empty file
            EXPECT_EQ(40u * 25 + sourceSize.size() + 4 + 0, check.qwTotalSize);
        }
        EXPECT_FALSE(PathExists(WorkFolder() + "\\check"));
    }
    Unzipper closed;
    UnzipCheck check;
    // A never-opened Unzipper fails the check.
    EXPECT_FALSE(closed.CheckAll(folder.c_str(), false, check));
}

// An end record that counts no entries ends a directory holding one: nothing walks,
// unpacks or checks as if the directory were sound.
TEST(UnzipperCheck, AnEndRecordThatCountsNoneEndsNothing) {
    const std::string folder = WorkFolder() + "\\count_none";
    Unzipper zip(Fixture("count_none.zip").c_str());
    // The end record's zero count is taken as it stands, even though the directory holds an entry.
    EXPECT_EQ(0, zip.GetEntryCount());
    EXPECT_FALSE(zip.GotoFirstEntry());
    UnzipCheck check;
    // Every walk, check and extraction agrees with the zero count and fails, writing nothing.
    EXPECT_FALSE(zip.CheckAll(folder.c_str(), false, check));
    EXPECT_FALSE(zip.ExtractAll(folder.c_str(), false));
    EXPECT_FALSE(PathExists(folder + "\\a.txt"));
}

// run.sh puts a Unix link to an outside folder at "x" in the target, which Wine shows
// as a reparse point: the entries below it fail rather than write through it.
TEST(UnzipperHostile, NothingIsWrittenThroughALink) {
    const std::string base = WorkFolder() + "\\links";
    // The test depends on run.sh having made the link; without it the test stops here instead of
    // passing without testing anything.
    ASSERT_TRUE(GetFileAttributesA((base + "\\target\\x").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)
        << "run.sh made no link";
    const auto outside = Snapshot(base + "\\outside");
    Unzipper zip(Fixture("no_folders.zip").c_str());
    // Entries under x fail rather than follow the reparse point into outside.
    EXPECT_FALSE(zip.ExtractAll((base + "\\target").c_str(), false));
    EXPECT_EQ(outside, Snapshot(base + "\\outside"));
}
