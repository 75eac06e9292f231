// Zipper and the zip_* functions. run.sh makes the source trees (zsrc) from the Unix
// side first, and afterwards reads every archive written here with Python's zipfile,
// 7-Zip and Info-ZIP unzip (zipper_fixtures.py check). Our own Unzipper reads them here.
#include <windows.h>

#include <gtest/gtest.h>
#include <zlib.h>

#include <climits>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "TestFiles.h"
#include "archive/Pieces.h"
#include "archive/Unzipper.h"
#include "archive/ZipFunctions.h"
#include "archive/Zipper.h"
#include "winutil/StringConv.h"

namespace {

using Tree = std::map<std::string, std::string>;

// The source trees under zsrc come from run.sh. Archives zip_folder makes from them land beside
// them.
std::string Src(const std::string& name) { return WorkFolder() + "\\zsrc\\" + name; }

// A fresh folder below zout for one case.
std::string Out(const std::string& name) {
    // Out, unlike Target in the unzipper tests, also creates the zout parent and the fresh folder,
    // and expects to create it.
    const std::string folder = WorkFolder() + "\\zout\\" + name;
    CreateDirectoryA((WorkFolder() + "\\zout").c_str(), nullptr);
    EXPECT_FALSE(PathExists(folder)) << folder << " left from an earlier run";
    EXPECT_TRUE(CreateDirectoryA(folder.c_str(), nullptr)) << folder;
    return folder;
}

// Put returns the path, so a file can be made inside the argument list of the call that uses it.
std::string Put(const std::string& path, const std::string& bytes) {
    WriteBytes(path, bytes);
    return path;
}

// What our reader sees: entry name -> "<dir>" or the entry's content, unpacked into a
// scratch folder of its own.
Tree Entries(const std::string& archive) {
    // The counter outlives each call and each test, so every archive is unpacked into a new
    // numbered scratch folder, and archives with the same entry names never mix.
    static int unpacked = 0;
    Tree entries;
    Unzipper zip(archive.c_str());
    // An archive that fails to open or holds no entries gives an empty tree, and no scratch folder
    // is made.
    if (zip.GetEntryCount() == 0) return entries;
    CreateDirectoryA((WorkFolder() + "\\zscratch").c_str(), nullptr);
    const std::string target = WorkFolder() + "\\zscratch\\" + std::to_string(unpacked++);
    EXPECT_TRUE(zip.ExtractAll(target.c_str(), false)) << archive;
    UnzipEntryInfo info;
    for (bool more = zip.GotoFirstEntry(); more; more = zip.GotoNextEntry()) {
        EXPECT_TRUE(zip.GetEntryInfo(info));
        // szName already uses "\", so it joins directly onto the scratch path. A name that appears
        // twice keeps the content of whichever came last.
        entries[info.szName] = info.bFolder ? "<dir>" : ReadBytes(target + "\\" + info.szName);
    }
    return entries;
}

// Reads the raw external attributes of each entry without unpacking, so the exact stored value can
// be compared.
std::map<std::string, DWORD> Attributes(const std::string& archive) {
    std::map<std::string, DWORD> attributes;
    Unzipper zip(archive.c_str());
    UnzipEntryInfo info;
    for (bool more = zip.GotoFirstEntry(); more; more = zip.GotoNextEntry()) {
        EXPECT_TRUE(zip.GetEntryInfo(info));
        attributes[info.szName] = info.dwExternalAttributes;
    }
    return attributes;
}

// A tree without what the writer skips: names that begin with "." at any level. (The
// names are code page 936: 乗 ends in the byte of "\".)
Tree Visible(Tree tree) {
    // A path counts as hidden if any component starts with ".". componentStart is true at the
    // start and again right after each real separator. NextAnsiChar steps whole characters, so the
    // 0x5C trail byte of a double-byte character never starts a component.
    for (auto it = tree.begin(); it != tree.end();) {
        bool hidden = false, componentStart = true;
        for (const char* p = it->first.c_str(); *p; p = NextAnsiChar(p)) {
            if (componentStart && *p == '.') hidden = true;
            componentStart = IsAnsiCharAt(p, '\\');
        }
        // erase returns the next element, which keeps the walk valid while entries are removed.
        it = hidden ? tree.erase(it) : std::next(it);
    }
    return tree;
}

// The last write time in local wall time, matching how the DOS stamps are read. On failure the
// zeroed SYSTEMTIME is returned.
SYSTEMTIME LocalWriteTime(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    EXPECT_TRUE(GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) << path;
    FILETIME local;
    SYSTEMTIME time = {};
    FileTimeToLocalFileTime(&data.ftLastWriteTime, &local);
    FileTimeToSystemTime(&local, &time);
    return time;
}

std::string Text(const SYSTEMTIME& t) {
    char text[32];
    // The fixed format gives 19 characters, well inside 32, and makes mismatches print readably.
    wsprintfA(text, "%04d-%02d-%02d %02d:%02d:%02d", t.wYear, t.wMonth, t.wDay, t.wHour, t.wMinute, t.wSecond);
    return text;
}

// Joins the two 32-bit halves. A 4 GiB file has nFileSizeHigh 1 and nFileSizeLow 0. A file that
// cannot be read gives 0.
unsigned long long SizeOf(const std::string& path) {
    WIN32_FILE_ATTRIBUTE_DATA data = {};
    if (!GetFileAttributesExA(path.c_str(), GetFileExInfoStandard, &data)) return 0;
    return (static_cast<unsigned long long>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

// The tree of code page 936 names, empty and nested folders, a read-only file, an empty
// file and 3 MiB of random bytes comes back whole, with its times.
TEST(ZipperRoundTrip, TreeComesBackThroughUnzipper) {
    const std::string source = Src("tree");
    // zip_folder writes tree.zip beside the folder. false keeps the entries' paths below the root.
    ASSERT_TRUE(Zipper::zip_folder(source.c_str(), false));
    const std::string archive = Src("tree.zip");
    // Visible drops the dot names the writer skips, so the source and the unpacked tree can be
    // compared whole.
    const Tree expected = Visible(Snapshot(source));
    ASSERT_EQ(11u, expected.size());
    EXPECT_EQ("<dir>", expected.at("\xbf\xd5\xb5\xc4")) << "空的, an empty folder";
    // 3u << 20 is 3,145,728 bytes, the random file's size.
    EXPECT_EQ(3u << 20, expected.at("random.bin").size());

    const std::string target = Out("tree");
    Unzipper zip(archive.c_str());
    ASSERT_TRUE(zip.ExtractAll(target.c_str(), false));
    EXPECT_EQ(expected, Snapshot(target));
    // Only files' write times are compared, and only to the second as Text prints them. Folders
    // are skipped.
    for (const auto& entry : expected) {
        if (entry.second == "<dir>") continue;
        SCOPED_TRACE(entry.first);
        EXPECT_EQ(Text(LocalWriteTime(source + "\\" + entry.first)), Text(LocalWriteTime(target + "\\" + entry.first)));
    }
    // Files named relative to the root are stored without their read-only flag.
    const struct {
        const char* name;
        DWORD attributes;
    } restored[] = {{"readonly.txt", FILE_ATTRIBUTE_ARCHIVE},
                    {"random.bin", FILE_ATTRIBUTE_ARCHIVE},
                    {"a\\b\\c", FILE_ATTRIBUTE_DIRECTORY}};
    // The bit must be set on the source, and the unpacked low byte must equal it exactly. For
    // readonly.txt, ARCHIVE alone shows that the read-only flag was dropped.
    for (const auto& c : restored) {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(GetFileAttributesA((source + "\\" + c.name).c_str()) & c.attributes);
        EXPECT_EQ(c.attributes, GetFileAttributesA((target + "\\" + c.name).c_str()) & 0xFF);
    }
}

TEST(ZipperRoundTrip, CountersAndAttributesOfEachForm) {
    const std::string folder = Out("forms");
    const std::string archive = folder + "\\forms.zip";
    {
        // The second argument is the root that entry names are made relative to, here zsrc itself,
        // so the tree's entries start with "tree".
        Zipper zip(archive.c_str(), Src("").c_str());
        ASSERT_TRUE(zip.AddFolderToZip(Src("tree").c_str(), false));
        // The form with an archive folder stores the file as kept\here\readonly.txt and keeps its
        // read-only flag (see the attributes check below).
        ASSERT_TRUE(zip.AddFileToZip(Src("tree\\readonly.txt").c_str(), "kept\\here"));
        const BYTE bytes[] = {1, 2, 3};
        // A buffer entry named with "/" is read back as mem\three.bin.
        ASSERT_TRUE(zip.AddFileToZip(bytes, sizeof bytes, "mem/three.bin"));
        Z_FileInfo info;
        zip.GetFileInfo(info);
        EXPECT_EQ(7, info.nFileCount) << "five in the tree, two more";
        EXPECT_EQ(7, info.nFolderCount) << "the tree itself and six below it";
        // The tree's five files are 4, 3000, 0, 3 MiB and readonly.txt's 9 bytes. Then come
        // readonly.txt again under kept\here (9) and the 3-byte buffer.
        EXPECT_EQ(4 + 3000 + 0 + (3 << 20) + 9 + 9 + 3, info.nTotalBytes);
        EXPECT_TRUE(zip.CloseZip());
        // The counters are still readable after CloseZip.
        zip.GetFileInfo(info);
        EXPECT_EQ(7, info.nFileCount) << "kept until the next open";
    }
    const auto attributes = Attributes(archive);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_DIRECTORY), attributes.at("tree") & 0xFF);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE), attributes.at("tree\\readonly.txt") & 0xFF);
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_READONLY),
              attributes.at("kept\\here\\readonly.txt") & 0xFF);
    // A buffer entry has FILE_ATTRIBUTE_NORMAL as its whole value, so here the full DWORD is
    // compared and not just the low byte.
    EXPECT_EQ(static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL), attributes.at("mem\\three.bin"));

    Unzipper zip(archive.c_str());
    const std::string target = folder + "\\unpacked";
    ASSERT_TRUE(zip.ExtractAll(target.c_str(), false));
    EXPECT_TRUE(GetFileAttributesA((target + "\\kept\\here\\readonly.txt").c_str()) & FILE_ATTRIBUTE_READONLY);
    EXPECT_EQ(std::string("\x01\x02\x03"), ReadBytes(target + "\\mem\\three.bin"));
}

TEST(ZipperEdgeCases, OneTable) {
    const std::string base = Out("edge");
    const struct {
        const char* name;
        // act prepares a fresh numbered folder and returns what the code under test returned.
        // archive is then read with Entries.
        std::function<bool(const std::string& folder)> act;  // in a fresh folder
        bool result;
        const char* archive;  // relative to the folder
        Tree entries;
    } cases[] = {
        {"zip_file writes one entry beside the file",
         [](const std::string& f) { return Zipper::zip_file(Put(f + "\\one.txt", "one").c_str()); }, true,
         "one.zip", {{"one.txt", "one"}}},
        {"zip_folder: subfolder entry and sub\\file, \".\" names skipped",
         [](const std::string& f) {
             CreateDirectoryA((f + "\\pack").c_str(), nullptr);
             CreateDirectoryA((f + "\\pack\\sub").c_str(), nullptr);
             CreateDirectoryA((f + "\\pack\\.svn").c_str(), nullptr);
             Put(f + "\\pack\\file.txt", "file");
             Put(f + "\\pack\\sub\\inner.txt", "inner");
             Put(f + "\\pack\\.dot.txt", "dot");
             Put(f + "\\pack\\.svn\\entries", "svn");
             return Zipper::zip_folder((f + "\\pack").c_str(), false);
         },
         true, "pack.zip", {{"file.txt", "file"}, {"sub", "<dir>"}, {"sub\\inner.txt", "inner"}}},
        {"zip_folder with ignorePath flattens the files",
         [](const std::string& f) {
             CreateDirectoryA((f + "\\flat").c_str(), nullptr);
             CreateDirectoryA((f + "\\flat\\sub").c_str(), nullptr);
             Put(f + "\\flat\\sub\\inner.txt", "inner");
             return Zipper::zip_folder((f + "\\flat").c_str(), true);
         },
         true, "flat.zip", {{"flat", "<dir>"}, {"sub", "<dir>"}, {"inner.txt", "inner"}}},  // the root by its name
        {"an absolute path outside the root writes nothing",
         [](const std::string& f) {
             CreateDirectoryA((f + "\\root").c_str(), nullptr);
             CreateDirectoryA((f + "\\root2").c_str(), nullptr);
             // With no root given, the archive's folder "root" is the root. A file outside it,
             // even in the sibling root2, cannot be named relative to it and is refused.
             Zipper zip((f + "\\root\\a.zip").c_str());
             const bool outside = zip.AddFileToZip(Put(f + "\\outside.txt", "o").c_str(), false);
             const bool sibling = zip.AddFileToZip(Put(f + "\\root2\\x.txt", "x").c_str(), false);
             const bool folder = zip.AddFolderToZip((f + "\\root2").c_str(), false);
             Z_FileInfo info;
             zip.GetFileInfo(info);
             // Returns true if anything was accepted or CloseZip failed. The expected false
             // therefore means every add was refused, the count stayed 0 and the empty archive
             // closed.
             return outside || sibling || folder || info.nFileCount != 0 || !zip.CloseZip();
         },
         false, "root\\a.zip", {}},
        {"zip_add_file replaces an existing archive",
         [](const std::string& f) {
             // The temporary Zipper writes old.txt and is destroyed at the end of the statement,
             // before zip_add_file runs. Only new.txt remains, so zip_add_file writes a new
             // archive in place of the old one.
             Zipper(Put(f + "\\a.zip", "").c_str()).AddFileToZip(reinterpret_cast<const BYTE*>("old"), 3, "old.txt");
             return zip_add_file((f + "\\a.zip").c_str(), Put(f + "\\new.txt", "new").c_str());
         },
         true, "a.zip", {{"new.txt", "new"}}},
        {"a 5000-byte buffer",
         [](const std::string& f) {
             // i * 7 % 251 gives a repeating pattern with no long runs. The same formula rebuilds
             // it for the comparison below.
             std::string bytes(5000, '\0');
             for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
             Zipper zip((f + "\\buf.zip").c_str());
             // The expected entry is a "" placeholder, which the loop puts in after checking the
             // real 5000 bytes.
             return zip.AddFileToZip(reinterpret_cast<const BYTE*>(bytes.data()), 5000, "d\\data.bin");
         },
         true, "buf.zip", {{"d\\data.bin", ""}}},
        {"a relative path is named as given, \".\\\" cut",
         [](const std::string& f) {
             CreateDirectoryA((f + "\\in").c_str(), nullptr);
             Put(f + "\\in\\r.txt", "r");
             Zipper zip((f + "\\rel.zip").c_str());
             // "in/r.txt" and ".\in\r.txt" both name in\r.txt, so the tree has one key. "..\x.txt"
             // leaves the root and must be refused.
             return zip.AddFileToZip("in/r.txt", false) && zip.AddFileToZip(".\\in\\r.txt", false) &&
                    !zip.AddFileToZip("..\\x.txt", false);
         },
         true, "rel.zip", {{"in\\r.txt", "r"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a folder of its own, numbered in table order.
        const std::string folder = base + "\\" + std::to_string(n++);
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        EXPECT_EQ(c.result, c.act(folder));
        Tree entries = Entries(folder + "\\" + c.archive);
        // The content is compared here and then replaced with "", so the table comparison below
        // still checks the entry name.
        if (entries.count("d\\data.bin")) {
            // Compared here, so that a failure does not print 5000 bytes.
            const std::string data = entries["d\\data.bin"];
            EXPECT_EQ(5000u, data.size());
            std::string bytes(5000, '\0');
            for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(i * 7 % 251);
            EXPECT_TRUE(data == bytes);
            entries["d\\data.bin"] = "";
        }
        EXPECT_EQ(c.entries, entries);
    }
}

// Writers on four threads at once share the cache of deflate memory: each archive holds
// the whole tree, read back here, and (zipper_fixtures.py) every entry exactly as zlib
// deflates it at level 6.
TEST(ZipperDeflate, WritersOnSeveralThreadsAtOnce) {
    const std::string source = Src("deflate");
    const std::string target = Out("concurrent");
    std::vector<HANDLE> threads;
    struct Job {
        std::string archive, root;
        bool done;
    } jobs[4];
    // All four jobs zip the same root into archives of their own. Only the deflate memory is
    // shared between them.
    for (int i = 0; i < 4; ++i) jobs[i] = {target + "\\deflate" + std::to_string(i) + ".zip", source, false};
    for (Job& job : jobs) {
        threads.push_back(CreateThread(
            nullptr, 0,
            [](void* context) -> DWORD {
                Job* j = static_cast<Job*>(context);
                // The third argument false starts a new archive. ZipperAppend passes true to
                // append.
                Zipper zipper(j->archive.c_str(), j->root.c_str(), false);
                // Each thread writes only its own done. The main thread reads it after
                // WaitForMultipleObjects, which orders the accesses.
                j->done = zipper.AddFolderToZip(j->root.c_str(), false) && zipper.CloseZip();
                return 0;
            },
            &job, 0, nullptr));
        ASSERT_NE(nullptr, threads.back());
    }
    // TRUE waits for all four threads; INFINITE means a stuck writer hangs the test instead of
    // failing it.
    WaitForMultipleObjects(static_cast<DWORD>(threads.size()), threads.data(), TRUE, INFINITE);
    for (HANDLE thread : threads) CloseHandle(thread);
    const Tree expected = Visible(Snapshot(source));
    for (const Job& job : jobs) {
        SCOPED_TRACE(job.archive);
        EXPECT_TRUE(job.done);
        EXPECT_EQ(expected, Entries(job.archive));
    }
}

TEST(ZipperPieces, BufferGoesInPiecesOfAtMost2048Bytes) {
    const struct {
        size_t size;
        std::vector<size_t> pieces;
    } cases[] = {{0, {0}}, {1, {1}}, {2048, {2048}}, {2049, {2048, 1}}, {5000, {2048, 2048, 904}}};
    const std::string data(5000, 'x');
    for (const auto& c : cases) {
        SCOPED_TRACE(c.size);
        std::vector<size_t> pieces;
        std::vector<const char*> starts;
        EXPECT_TRUE(WriteInPieces(data.data(), c.size, 2048, [&](const char* piece, size_t length) {
            pieces.push_back(length);
            starts.push_back(piece);
            return true;
        }));
        EXPECT_EQ(c.pieces, pieces);
        // The first piece starts at the buffer itself, not at a copy.
        EXPECT_EQ(data.data(), starts.front());
    }
    int calls = 0;
    // The callback accepts the first piece and refuses the second. WriteInPieces must then return
    // false after exactly two calls.
    EXPECT_FALSE(WriteInPieces(data.data(), 5000, 2048, [&](const char*, size_t) { return ++calls < 2; }));
    EXPECT_EQ(2, calls) << "stops at the first refused piece";
}

TEST(ZipperAppend, AddsToArchivesOfOtherPrograms) {
    const std::string folder = Out("append");
    Put(folder + "\\added.txt", "added");
    for (const char* name : {"by_zip.zip", "by_python.zip"}) {
        SCOPED_TRACE(name);
        const std::string archive = folder + "\\" + name;
        // The last argument TRUE makes CopyFileA fail if the archive is already there, so a run
        // never appends onto a copy left by an earlier run.
        ASSERT_TRUE(CopyFileA(Src(std::string("append\\") + name).c_str(), archive.c_str(), TRUE));
        // true appends to the existing archive.
        Zipper zip(archive.c_str(), nullptr, true);
        EXPECT_TRUE(zip.AddFileToZip("added.txt", false));
        EXPECT_TRUE(zip.AddFileToZip(reinterpret_cast<const BYTE*>("buffer"), 6, "buffer.txt"));
        EXPECT_TRUE(zip.CloseZip());
        std::string one;
        // one.txt holds "one\n" a hundred times, 400 bytes.
        for (int i = 0; i < 100; ++i) one += "one\n";
        const Tree expected = {{"one.txt", one}, {"two.txt", "two"}, {"added.txt", "added"}, {"buffer.txt", "buffer"}};
        EXPECT_EQ(expected, Entries(archive));
    }
    // Append to a missing archive creates it; to a file that is no archive, fails and
    // leaves the file as it was.
    {
        // Appending to an archive that does not exist creates it. The destructor closes it before
        // Entries reads it.
        Zipper zip((folder + "\\new.zip").c_str(), nullptr, true);
        EXPECT_TRUE(zip.AddFileToZip("added.txt", false));
    }
    EXPECT_EQ((Tree{{"added.txt", "added"}}), Entries(folder + "\\new.zip"));
    const std::string notZip = Put(folder + "\\not_a.zip", std::string(3000, 'n'));
    Zipper zip;
    // A file that is no archive fails the append open. The Zipper stays closed, so the next add
    // fails and the file keeps its bytes.
    EXPECT_FALSE(zip.OpenZip(notZip.c_str(), nullptr, true));
    EXPECT_FALSE(zip.AddFileToZip("added.txt", false));
    EXPECT_EQ(std::string(3000, 'n'), ReadBytes(notZip));
    EXPECT_FALSE(zip.OpenZip("", nullptr, false));
    EXPECT_FALSE(zip.OpenZip(nullptr, nullptr, false));
    // A root of "C:\" plus 300 characters is longer than the root buffer, so the open fails before
    // it creates the archive.
    EXPECT_FALSE(zip.OpenZip((folder + "\\long.zip").c_str(), ("C:\\" + std::string(300, 'r')).c_str(), false));
    EXPECT_FALSE(PathExists(folder + "\\long.zip")) << "a root too long for its buffer touches nothing";
    // Zipper's CloseZip with nothing open returns true, unlike Unzipper's, which returns false in
    // that state.
    EXPECT_TRUE(zip.CloseZip()) << "nothing open";
}

// A folder "box" holding in.txt.
std::string Box(const std::string& folder) {
    // Returns the folder's path, so it can be passed straight to zip_folder.
    CreateDirectoryA((folder + "\\box").c_str(), nullptr);
    Put(folder + "\\box\\in.txt", "in");
    return folder + "\\box";
}

// zip_file of a.txt with the destination dest\<destination>, where dest already holds
// a file <existing>.
std::function<bool(const std::string&)> OntoExisting(const std::string& existing, const std::string& destination) {
    // The strings are captured by value, so the lambda can still use them after OntoExisting
    // returns.
    return [=](const std::string& f) {
        CreateDirectoryA((f + "\\dest").c_str(), nullptr);
        Put(f + "\\dest\\" + existing, "old");
        return zip_file(Put(f + "\\a.txt", "a").c_str(), (f + "\\dest\\" + destination).c_str());
    };
}

TEST(ZipperFunctions, MoveAndRename) {
    const std::string base = Out("functions");
    const struct {
        const char* name;
        // act gets a fresh folder. after is the whole folder afterwards, with real archives
        // replaced by "<zip>".
        std::function<bool(const std::string& folder)> act;
        bool result;
        Tree after;  // the whole folder afterwards, archives as "<zip>"
    } cases[] = {
        {"no destination: beside the file",
         [](const std::string& f) { return zip_file(Put(f + "\\a.txt", "a").c_str(), nullptr); }, true,
         {{"a.txt", "a"}, {"a.zip", "<zip>"}}},
        {"into a missing folder, under the destination's base name, its extension ignored",
         [](const std::string& f) {
             // The destination's extension .tar is replaced by .zip, and the missing folders new
             // and deeper are created.
             return zip_file(Put(f + "\\a.txt", "a").c_str(), (f + "\\new\\deeper\\named.tar").c_str());
         },
         true, {{"a.txt", "a"}, {"new", "<dir>"}, {"new\\deeper", "<dir>"}, {"new\\deeper\\named.zip", "<zip>"}}},
        {"a folder, moved and renamed",
         [](const std::string& f) { return zip_folder(Box(f).c_str(), false, (f + "\\out/boxed").c_str()); },
         true, {{"box", "<dir>"}, {"box\\in.txt", "in"}, {"out", "<dir>"}, {"out\\boxed.zip", "<zip>"}}},
        {"a destination in the same folder: renamed only",
         [](const std::string& f) { return zip_file(Put(f + "\\a.txt", "a").c_str(), (f + "\\b.zip").c_str()); },
         true, {{"a.txt", "a"}, {"b.zip", "<zip>"}}},
        {"a file of the archive's name in the destination folder is not replaced",
         OntoExisting("a.zip", "b.zip"), true,
         {{"a.txt", "a"}, {"dest", "<dir>"}, {"dest\\a.zip", "old"}, {"dest\\b.zip", "<zip>"}}},
        {"a file of the archive's name beside the file is not replaced",
         [](const std::string& f) {
             // The a.zip already beside the source must keep "mine", even though zip_file has to
             // write its archive somewhere before it moves it.
             Put(f + "\\a.zip", "mine");
             return zip_file(Put(f + "\\a.txt", "a").c_str(), (f + "\\dest\\out.txt").c_str());
         },
         true, {{"a.txt", "a"}, {"a.zip", "mine"}, {"dest", "<dir>"}, {"dest\\out.zip", "<zip>"}}},
        {"a file of the archive's name beside the folder is not replaced",
         [](const std::string& f) {
             Put(f + "\\box.zip", "mine");
             return zip_folder(Box(f).c_str(), false, (f + "\\dest\\out.txt").c_str());
         },
         true,
         {{"box", "<dir>"}, {"box\\in.txt", "in"}, {"box.zip", "mine"}, {"dest", "<dir>"},
          {"dest\\out.zip", "<zip>"}}},
        {"a move that fails leaves no archive behind",
         [](const std::string& f) {
             // blocker is a file, so no folder can be made below it. The move fails, zip_file
             // returns false, and neither a new archive nor a changed a.zip may remain.
             Put(f + "\\a.zip", "mine");
             Put(f + "\\blocker", "a file, so no folder below it");
             return zip_file(Put(f + "\\a.txt", "a").c_str(), (f + "\\blocker\\sub\\x.zip").c_str());
         },
         false, {{"a.txt", "a"}, {"a.zip", "mine"}, {"blocker", "a file, so no folder below it"}}},
        {"the destination itself is replaced", OntoExisting("b.zip", "b.zip"), true,
         {{"a.txt", "a"}, {"dest", "<dir>"}, {"dest\\b.zip", "<zip>"}}},
        {"a destination of the archive's own name is replaced", OntoExisting("a.zip", "a.zip"), true,
         {{"a.txt", "a"}, {"dest", "<dir>"}, {"dest\\a.zip", "<zip>"}}},
        {"zip_add_folder",
         [](const std::string& f) { return zip_add_folder((f + "\\box.zip").c_str(), Box(f).c_str(), false); },
         true, {{"box", "<dir>"}, {"box\\in.txt", "in"}, {"box.zip", "<zip>"}}},
        {"a file left out: false, and the archive of the rest still reaches the destination",
         [](const std::string& f) {
             // held.txt is opened with share mode 0, so the writer cannot read it while zip_folder
             // runs. It is left out, but the rest still reaches dest.
             const std::string held = Put(Box(f) + "\\held.txt", "held");
             HANDLE handle = CreateFileA(held.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
             const bool result = zip_folder((f + "\\box").c_str(), false, (f + "\\dest\\out.zip").c_str());
             CloseHandle(handle);
             return result;
         },
         false,
         {{"box", "<dir>"}, {"box\\in.txt", "in"}, {"box\\held.txt", "held"}, {"dest", "<dir>"},
          {"dest\\out.zip", "<zip>"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string folder = base + "\\" + std::to_string(n++);
        ASSERT_TRUE(CreateDirectoryA(folder.c_str(), nullptr));
        EXPECT_EQ(c.result, c.act(folder));
        Tree after = Snapshot(folder);
        for (auto& entry : after) {
            const std::string& name = entry.first;
            // A .zip whose bytes start with "PK" is taken as a written archive: it must open with
            // entries, and its bytes become "<zip>". Files that only carry the name, such as
            // "mine" or "old", stay as text.
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".zip") == 0 && entry.second.compare(0, 2, "PK") == 0) {
                EXPECT_FALSE(Entries(folder + "\\" + name).empty()) << name;
                entry.second = "<zip>";
            }
        }
        EXPECT_EQ(c.after, after);
    }
}

TEST(ZipperFunctions, WideForms) {
    // Wide turns the ANSI path into UTF-16, so the wide forms of the zip_* functions get the same
    // folder.
    const std::wstring wide = Wide(Src("wide"));
    const Tree before = Snapshot(Src("wide"));
    // Thai ko kai is not in code page 936: it would turn into "?".
    EXPECT_FALSE(zip_file((wide + L"\\\x0e01.txt").c_str(), nullptr));
    // The code page 936 source fails too, because its destination folder has a name outside the
    // code page.
    EXPECT_FALSE(zip_file((wide + L"\\\x8868.txt").c_str(), (wide + L"\\\x0e01\\x.zip").c_str()));
    EXPECT_FALSE(zip_folder((wide + L"\\\x0e01").c_str(), false, nullptr));
    EXPECT_FALSE(zip_add_file((wide + L"\\\x0e01.zip").c_str(), (wide + L"\\\x8868.txt").c_str()));
    EXPECT_FALSE(zip_add_folder((wide + L"\\\x0e01.zip").c_str(), wide.c_str(), false));
    // A null archive path is refused.
    EXPECT_FALSE(zip_add_file(static_cast<const wchar_t*>(nullptr), (wide + L"\\\x8868.txt").c_str()));
    // All of these wide calls fail without writing anything into the folder.
    EXPECT_EQ(before, Snapshot(Src("wide"))) << "nothing written";

    // 表 is: the wide forms work, and a null destination stays null.
    EXPECT_TRUE(zip_file((wide + L"\\\x8868.txt").c_str(), nullptr));
    // With a null destination the archive lands beside the file, and its name and entry name are
    // the ANSI form of the wide name.
    EXPECT_EQ((Tree{{"\xb1\xed.txt", "gbk"}}), Entries(Src("wide\\\xb1\xed.zip")));
    const std::string out = Out("wide");
    EXPECT_TRUE(zip_file((wide + L"\\\x8868.txt").c_str(), (Wide(out) + L"\\\x8868\\\x8868.zip").c_str()));
    EXPECT_EQ((Tree{{"\xb1\xed.txt", "gbk"}}), Entries(out + "\\\xb1\xed\\\xb1\xed.zip"));
    // An archive is added like any other file, as one entry.
    EXPECT_TRUE(zip_add_file(Wide(out + "\\added.zip").c_str(), Wide(out + "\\\xb1\xed\\\xb1\xed.zip").c_str()));
    EXPECT_EQ(1u, Entries(out + "\\added.zip").size());
}

// Entry names that would leave the folder they are unpacked into are refused in every
// form; the archive keeps only the sound entries, and our own reader takes all of them.
TEST(ZipperMends, NoEntryNameLeavesTheFolder) {
    const std::string folder = Out("hostile");
    const std::string file = Put(folder + "\\f.txt", "f");
    CreateDirectoryA((folder + "\\sub").c_str(), nullptr);
    const std::string archive = folder + "\\h.zip";
    // A one-byte buffer, used by every buffer case.
    const BYTE* bytes = reinterpret_cast<const BYTE*>("b");
    {
        Zipper zip(archive.c_str());
        const struct {
            const char* name;
            std::function<bool()> add;
            bool result;
        } cases[] = {
            {"archive folder ..\\..\\x", [&] { return zip.AddFileToZip(file.c_str(), "..\\..\\x"); }, false},
            {"archive folder a/../../x", [&] { return zip.AddFileToZip(file.c_str(), "a/../../x"); }, false},
            {"archive folder ..", [&] { return zip.AddFileToZip(file.c_str(), ".."); }, false},
            {"archive folder \\..", [&] { return zip.AddFileToZip(file.c_str(), "\\.."); }, false},
            {"buffer ..\\b.txt", [&] { return zip.AddFileToZip(bytes, 1, "..\\b.txt"); }, false},
            {"buffer a\\..\\..\\b.txt", [&] { return zip.AddFileToZip(bytes, 1, "a\\..\\..\\b.txt"); }, false},
            {"buffer /../b.txt", [&] { return zip.AddFileToZip(bytes, 1, "/../b.txt"); }, false},
            {"buffer C:b.txt", [&] { return zip.AddFileToZip(bytes, 1, "C:b.txt"); }, false},
            {"buffer with an empty name", [&] { return zip.AddFileToZip(bytes, 1, " \\ "); }, false},
            {"relative sub\\..\\..\\f.txt", [&] { return zip.AddFileToZip("sub\\..\\..\\f.txt", false); }, false},
            {"relative .\\..\\f.txt", [&] { return zip.AddFileToZip(".\\..\\f.txt", false); }, false},
            {"archive folder ok\\dir", [&] { return zip.AddFileToZip(file.c_str(), "ok\\dir"); }, true},
            {"buffer ok..txt", [&] { return zip.AddFileToZip(bytes, 1, "ok..txt"); }, true},
            {"buffer ..ok\\b.txt", [&] { return zip.AddFileToZip(bytes, 1, "..ok\\b.txt"); }, true},
        };
        // The cases run in order on the same open Zipper. A refused add must leave it usable for
        // the next one.
        for (const auto& c : cases) {
            SCOPED_TRACE(c.name);
            EXPECT_EQ(c.result, c.add());
        }
        Z_FileInfo info;
        zip.GetFileInfo(info);
        // Only the last three cases are accepted: ok\dir\f.txt, ok..txt and ..ok\b.txt.
        EXPECT_EQ(3, info.nFileCount);
    }
    // The snapshot is taken after the Zipper has closed, so h.zip is already final and in it.
    const auto before = Snapshot(WorkFolder() + "\\zout");
    Unzipper zip(archive.c_str());
    const std::string target = folder + "\\target";
    ASSERT_TRUE(zip.ExtractAll(target.c_str(), false));
    EXPECT_EQ((Tree{{"ok", "<dir>"}, {"ok\\dir", "<dir>"}, {"ok\\dir\\f.txt", "f"}, {"ok..txt", "b"},
                    {"..ok", "<dir>"}, {"..ok\\b.txt", "b"}}),
              Snapshot(target));
    auto after = Snapshot(WorkFolder() + "\\zout");
    // Removes the target and everything below it, so what is left must equal the earlier snapshot.
    for (auto it = after.begin(); it != after.end();)
        it = it->first.find("hostile\\target") == 0 ? after.erase(it) : std::next(it);
    EXPECT_EQ(before, after);
}

// Whatever name the writer accepts, our own reader unpacks, and inside its folder.
TEST(ZipperMends, EveryAcceptedNameUnpacks) {
    const std::string folder = Out("names");
    // accepted is what AddFileToZip with a buffer returns for that name. unpacked is where our
    // reader writes the byte.
    const struct {
        const char* name;
        bool accepted;
        const char* unpacked;  // where the reader puts it
    } cases[] = {
        {"a\\.\\b.txt", true, "a\\b.txt"},
        {".\\c.txt", true, "c.txt"},
        {"j\\\\\\k.txt", true, "j\\k.txt"},
        {"  i.txt  ", true, "i.txt"},
        {"\\\\server\\share\\l.txt", true, "server\\share\\l.txt"},
        {"\x81\x5c.x\\g.txt", true, "\x81\x5c.x\\g.txt"},  // 乗.x is one name
        {"in\\.\\.\\deep\\.\\m.txt", true, "in\\deep\\m.txt"},
        {"h\\\x81\x5c", true, "h\\\x81\x5c"},              // its 0x5C is no separator
        {"\x81\x5c\\..\\..\\f.txt", false, nullptr},
        {"x\\..", false, nullptr},
        {"\x81\x5c..\\g.txt", false, nullptr},  // Windows cuts the dots off 乗..
        {"dots.\\g.txt", false, nullptr},
        {"space \\g.txt", false, nullptr},
        {".\\.", false, nullptr},
        {"C:\\x.txt", false, nullptr},
        {"D:x.txt", false, nullptr},
    };
    // Rejected names have ".." that climbs out, a component ending in a dot or space (Windows
    // would cut it, so the file would not get the stored name), a bare ".", or a drive prefix.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The archive n.zip and its target n use the same n, read before the increment.
        const std::string archive = folder + "\\" + std::to_string(n) + ".zip";
        const std::string target = folder + "\\" + std::to_string(n++);
        {
            Zipper zip(archive.c_str());
            EXPECT_EQ(c.accepted, zip.AddFileToZip(reinterpret_cast<const BYTE*>("n"), 1, c.name));
        }
        // A refused name leaves an empty archive, so there is nothing to unpack.
        if (!c.accepted) continue;
        Unzipper zip(archive.c_str());
        EXPECT_TRUE(zip.ExtractAll(target.c_str(), false));
        EXPECT_EQ("n", ReadBytes(target + "\\" + c.unpacked));
    }
}

// An archive never swallows its source: a ".zip" file is not zipped onto itself, and a
// folder holding the archive being written does not add the archive.
TEST(ZipperMends, ArchiveDoesNotSwallowItsSource) {
    const std::string keep = Src("self\\keep.zip");
    const Tree before = Snapshot(Src("self"));
    ASSERT_EQ(1u, before.size());
    // zip_file with no destination would write keep.zip beside keep.zip, onto itself. It is
    // refused, and the comparison ignores letter case.
    EXPECT_FALSE(Zipper::zip_file(keep.c_str()));
    EXPECT_FALSE(Zipper::zip_file(Src("self\\KEEP.ZIP").c_str())) << "the same file in other letters";
    // With a destination the archive is written under another name first: keep.zip is
    // then a file like any other.
    EXPECT_TRUE(zip_file(keep.c_str(), (WorkFolder() + "\\zout\\moved.zip").c_str()));
    // A file cannot be added to itself. The relative "keep.zip" is resolved against the archive's
    // folder and is refused the same way.
    EXPECT_FALSE(zip_add_file(keep.c_str(), keep.c_str()));
    EXPECT_FALSE(zip_add_file(keep.c_str(), "keep.zip")) << "relative to the archive's folder";
    EXPECT_EQ(before, Snapshot(Src("self")));
    EXPECT_EQ((Tree{{"inside.txt", "precious"}}), Entries(keep));
    // moved.zip holds keep.zip as one entry whose content is keep.zip's bytes.
    EXPECT_EQ((Tree{{"keep.zip", ReadBytes(keep)}}), Entries(WorkFolder() + "\\zout\\moved.zip"));

    const std::string holder = Out("holder");
    Put(holder + "\\a.txt", "a");
    const std::string archive = holder + "\\holder.zip";
    // The archive is inside the folder it zips, and it never ends up in its own entries.
    EXPECT_TRUE(zip_add_folder(archive.c_str(), holder.c_str(), false));
    EXPECT_EQ((Tree{{"a.txt", "a"}}), Entries(archive));
    {
        Zipper zip(archive.c_str(), nullptr, true);
        EXPECT_FALSE(zip.AddFileToZip(archive.c_str(), false));
        // The relative name resolves to the archive itself and is refused, even with an archive
        // folder.
        EXPECT_FALSE(zip.AddFileToZip("holder.zip", "again"));
        // AddFolderToZip still succeeds, adding a.txt and skipping holder.zip.
        EXPECT_TRUE(zip.AddFolderToZip(holder.c_str(), false));
        Z_FileInfo info;
        zip.GetFileInfo(info);
        EXPECT_EQ(1, info.nFileCount) << "a.txt again, not the archive";
    }
    Unzipper zip(archive.c_str());
    // Two entries, a.txt from each pass, and none with the zip extension.
    EXPECT_EQ(2, zip.GetEntryCount());
    EXPECT_FALSE(zip.GotoFirstEntry("zip"));
}

// A folder's archive is named by the folder's whole name plus ".zip", and nothing
// beside it changes but that archive: not an unrelated "a.zip", not a stale "a.b.zip"
// (unless that is the archive's own name). With a destination the folder's parent
// does not change at all, and the destination gets exactly the archive just written.
TEST(ZipperMends, FolderNamesWithDots) {
    const struct {
        // spelled is passed to zip_folder. folder is the name on disk, which is what the archive
        // is named after.
        std::string spelled;  // as the caller writes it
        std::string folder;   // as it is on disk
    } cases[] = {{"a.b", "a.b"},
                 {"a.b.c", "a.b.c"},
                 {".config", ".config"},
                 {"v1.", "v1"},  // Windows drops a name's trailing dots
                 {"name with space.d", "name with space.d"},
                 {"\xb0\xe6\xb1\xbe.2024", "\xb0\xe6\xb1\xbe.2024"},  // 版本.2024
                 {"\x81\x5c.b", "\x81\x5c.b"}};                     // 乗.b, its 0x5C no separator
    for (size_t i = 0; i < sizeof cases / sizeof cases[0]; ++i) {
        const auto& c = cases[i];
        SCOPED_TRACE(c.spelled);
        // For each index run.sh made a "here" folder and an "away" folder, each holding the folder
        // to zip.
        const std::string here = Src("dots\\" + std::to_string(i) + "\\here");
        ASSERT_TRUE(PathExists(here + "\\" + c.folder + "\\in.txt")) << "run.sh made the folder";
        Tree expected = Snapshot(here);
        // For "v1." the folder on disk is v1, so the archive must be v1.zip and not "v1..zip".
        EXPECT_TRUE(Zipper::zip_folder((here + "\\" + c.spelled).c_str(), false));
        const std::string archive = here + "\\" + c.folder + ".zip";
        EXPECT_EQ((Tree{{"in.txt", "in"}}), Entries(archive));
        // The archive is the only change to "here", so a stale "a.b.zip" or an unrelated "a.zip"
        // beside the folder must stay as it was.
        expected[c.folder + ".zip"] = ReadBytes(archive);
        EXPECT_EQ(expected, Snapshot(here));

        const std::string away = Src("dots\\" + std::to_string(i) + "\\away");
        const std::string out = Out("dots" + std::to_string(i));
        const Tree before = Snapshot(away);
        // release.tar turns into release.zip in out. The away folder must not change at all, and
        // out must hold only that archive.
        EXPECT_TRUE(zip_folder((away + "\\" + c.spelled).c_str(), false, (out + "\\release.tar").c_str()));
        EXPECT_EQ(before, Snapshot(away));
        EXPECT_EQ((Tree{{"in.txt", "in"}}), Entries(out + "\\release.zip"));
        EXPECT_EQ(1u, Snapshot(out).size());
    }
}

// A file the writer cannot read, or cannot name in the code page, makes the call fail;
// everything else of the tree is still in the archive. A file another program writes
// to while sharing it is read like any other.
TEST(ZipperMends, NoSuccessThatSkippedFiles) {
    // leftout holds a name outside code page 936 besides ok.txt. The call fails, but the archive
    // still holds ok.txt.
    EXPECT_FALSE(Zipper::zip_folder(Src("leftout").c_str(), false)) << "a name outside code page 936";
    EXPECT_EQ((Tree{{"ok.txt", "ok"}}), Entries(Src("leftout.zip")));
    const std::string folder = Out("held");
    // With true as the last argument, the archive has the folder's own entry and the files at the
    // top level, as the expected tree shows.
    EXPECT_FALSE(zip_add_folder((folder + "\\thai.zip").c_str(), Src("leftout").c_str(), true));
    EXPECT_EQ((Tree{{"leftout", "<dir>"}, {"ok.txt", "ok"}}), Entries(folder + "\\thai.zip"));

    const std::string tree = folder + "\\tree";
    CreateDirectoryA(tree.c_str(), nullptr);
    Put(tree + "\\free.txt", "free");
    const std::string log = Put(tree + "\\log.txt", "written to");
    // Each case holds log.txt open with access and share while zip_add_folder runs. result says
    // whether the writer could read it.
    const struct {
        const char* name;
        DWORD access, share;
        bool result;
        Tree entries;
    } cases[] = {
        {"a log another program writes, sharing it", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true,
         {{"free.txt", "free"}, {"log.txt", "written to"}}},
        {"a file held open for deletion", DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, true,
         {{"free.txt", "free"}, {"log.txt", "written to"}}},
        {"a file held without sharing", GENERIC_READ, 0, false, {{"free.txt", "free"}}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The handle stays open for the whole call and is closed only after the archive is
        // written.
        HANDLE held = CreateFileA(log.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        const std::string archive = folder + "\\" + std::to_string(n++) + ".zip";
        EXPECT_EQ(c.result, zip_add_folder(archive.c_str(), tree.c_str(), true));
        CloseHandle(held);
        Tree expected = c.entries;
        // The flattening flag adds the root's own folder entry to every archive.
        expected["tree"] = "<dir>";
        EXPECT_EQ(expected, Entries(archive));
    }
}

// A tree 200 levels deep reaches far past MAX_PATH: every folder and every file is in
// the archive (zipper_fixtures.py check compares it with the tree from the Unix side).
TEST(ZipperMends, DeepTreeWhole) {
    EXPECT_TRUE(Zipper::zip_folder(Src("deep").c_str(), false));
    Unzipper zip(Src("deep.zip").c_str());
    // The count must be exact, so a folder level skipped past MAX_PATH shows up as a wrong number.
    EXPECT_EQ(200 + 11, zip.GetEntryCount());
}

// The two forms that add a file from disk open it as described: the form named by its
// path shares reading, writing and deletion; the form with an archive folder shares
// nothing, so a file another program reads is not taken.
TEST(ZipperMends, SourceSharingOfEachForm) {
    const std::string folder = Out("sharing");
    const std::string file = Put(folder + "\\read.txt", "being read");
    // byPath and inFolder are the expected results of the two AddFileToZip forms while the file is
    // held as the case says.
    const struct {
        const char* name;
        DWORD access, share;
        bool byPath, inFolder;
    } cases[] = {
        {"nobody else has it", 0, 0, true, true},
        {"another reader sharing everything", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         true, false},
        {"a writer sharing reading", GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, true, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The first case holds no handle. nullptr is not INVALID_HANDLE_VALUE, so the assert
        // passes and CloseHandle is skipped.
        HANDLE held = c.access ? CreateFileA(file.c_str(), c.access, c.share, nullptr, OPEN_EXISTING, 0, nullptr)
                               : nullptr;
        ASSERT_NE(INVALID_HANDLE_VALUE, held);
        const std::string archive = folder + "\\" + std::to_string(n++) + ".zip";
        {
            Zipper zip(archive.c_str());
            EXPECT_EQ(c.byPath, zip.AddFileToZip(file.c_str(), false));
            // The archive-folder form shares nothing, so it fails whenever another handle is open.
            EXPECT_EQ(c.inFolder, zip.AddFileToZip(file.c_str(), "in"));
        }
        if (held) CloseHandle(held);
        Tree expected;
        if (c.byPath) expected["read.txt"] = "being read";
        if (c.inFolder) expected["in\\read.txt"] = "being read";
        EXPECT_EQ(expected, Entries(archive));
    }
}

// A file of 4 GiB needs ZIP64, which the writer does not produce: refused, untouched,
// and the rest of its folder still zipped, which then reports the file left out.
TEST(ZipperMends, FourGiBFileRefused) {
    const std::string huge = Src("big\\huge.bin");
    // 4ull << 30 is 4,294,967,296 bytes, one more than a 32-bit size field can hold.
    ASSERT_EQ(4ull << 30, SizeOf(huge));
    EXPECT_FALSE(Zipper::zip_file(huge.c_str()));
    EXPECT_EQ(4ull << 30, SizeOf(huge));
    // The refused file still leaves an empty huge.zip. Deleting it keeps it out of big.zip, which
    // must hold only small.txt.
    EXPECT_EQ(Tree{}, Entries(Src("big\\huge.zip"))) << "the archive it made holds nothing";
    DeleteFileA(Src("big\\huge.zip").c_str());
    EXPECT_FALSE(Zipper::zip_folder(Src("big").c_str(), false));
    EXPECT_EQ((Tree{{"small.txt", "small"}}), Entries(Src("big.zip")));
}

// The counters are signed 32-bit: 2 GiB of bytes saturates the total instead of wrapping.
TEST(ZipperMends, CountersSaturate) {
    // 0x80000000 bytes is 2 GiB, one more than INT_MAX. The total stops at INT_MAX and stays there
    // after 10 more bytes.
    const DWORD size = 0x80000000u;
    // Freshly committed pages read as zeros, and read-only access is enough for the writer.
    void* zeros = VirtualAlloc(nullptr, size, MEM_RESERVE | MEM_COMMIT, PAGE_READONLY);
    ASSERT_NE(nullptr, zeros);
    const std::string archive = Out("saturate") + "\\zeros.zip";
    {
        Zipper zip(archive.c_str());
        EXPECT_TRUE(zip.AddFileToZip(static_cast<const BYTE*>(zeros), size, "zeros.bin"));
        EXPECT_TRUE(zip.AddFileToZip(static_cast<const BYTE*>(zeros), 10, "ten.bin"));
        Z_FileInfo info;
        zip.GetFileInfo(info);
        EXPECT_EQ(2, info.nFileCount);
        EXPECT_EQ(INT_MAX, info.nTotalBytes);
    }
    VirtualFree(zeros, 0, MEM_RELEASE);
    Unzipper zip(archive.c_str());
    ASSERT_TRUE(zip.GotoFirstEntry());
    UnzipEntryInfo info;
    ASSERT_TRUE(zip.GetEntryInfo(info));
    EXPECT_EQ(size, info.dwUncompressedSize);
    // Closing first releases the archive, so DeleteFileA can remove it.
    zip.CloseZip();
    DeleteFileA(archive.c_str());  // 2 GiB of zeros: not worth reading again outside
}

// A time outside the MS-DOS range is stored as the nearest time it can hold, not as
// whatever the overflowing fields add up to.
TEST(ZipperMends, TimesOutsideTheDosRangeClamped) {
    ASSERT_TRUE(Zipper::zip_folder(Src("times").c_str(), false));
    std::map<std::string, DWORD> stamps;
    Unzipper zip(Src("times.zip").c_str());
    UnzipEntryInfo info;
    for (bool more = zip.GotoFirstEntry(); more; more = zip.GotoNextEntry()) {
        ASSERT_TRUE(zip.GetEntryInfo(info));
        stamps[info.szName] = info.dwDosDateTime;
    }
    // Year 0 (1980), month 1, day 1, time 0: the earliest stamp, stored for the file dated 1975.
    const DWORD first = (((0u << 9) | (1 << 5) | 1) << 16) | 0;                      // 1980-01-01 00:00:00
    // Year 127 is 2107. The seconds field 29 is doubled to 58, the latest stamp, stored for the
    // 2110 file.
    const DWORD last = (((127u << 9) | (12 << 5) | 31) << 16) | ((23 << 11) | (59 << 5) | 29);  // 2107-12-31 23:59:58
    EXPECT_EQ((std::map<std::string, DWORD>{{"1975.txt", first}, {"2110.txt", last}}), stamps);
}

// A folder link that leads back up the tree is not followed.
TEST(ZipperMends, FolderLinkNotFollowed) {
    ASSERT_TRUE(GetFileAttributesA(Src("loop\\sub\\back").c_str()) & FILE_ATTRIBUTE_REPARSE_POINT)
        << "run.sh made no link";
    EXPECT_TRUE(Zipper::zip_folder(Src("loop").c_str(), false));
    EXPECT_EQ((Tree{{"in.txt", "in"}, {"sub", "<dir>"}, {"sub\\s.txt", "s"}}), Entries(Src("loop.zip")));
}

TEST(ZipperPaths, ProtectedHelpers) {
    // The local subclass exposes the protected helpers and inherits Zipper's constructors.
    struct Open : Zipper {
        using Zipper::GetLastModified;
        using Zipper::PrepareSourcePath;
        using Zipper::PrepareZipPath;
        using Zipper::UnterminatePath;
        using Zipper::Zipper;
    };
    // UnterminatePath drops trailing separators and blanks. PrepareZipPath also drops leading
    // ones. Neither strips the 0x5C trail byte of 0x81 0x5C.
    const struct {
        const char* in;
        const char* unterminated;
        const char* prepared;
    } cases[] = {{"a\\b\\ \t\\", "a\\b", "a\\b"}, {" \\\\a\\b", " \\\\a\\b", "a\\b"}, {"\\\\", "", ""},
                 {"", "", ""}, {"\x81\x5c", "\x81\x5c", "\x81\x5c"}, {"\\\x81\x5c\\", "\\\x81\x5c", "\x81\x5c"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        char buffer[MAX_PATH];
        strcpy(buffer, c.in);
        Open::UnterminatePath(buffer);
        EXPECT_STREQ(c.unterminated, buffer);
        strcpy(buffer, c.in);
        Open::PrepareZipPath(buffer);
        EXPECT_STREQ(c.prepared, buffer);
    }
    const std::string folder = Out("paths");
    // With a null root, the archive's folder is the root that relative paths are joined to.
    Open zip((folder + "\\p.zip").c_str(), nullptr, false);
    char path[MAX_PATH] = "x\\y.txt";
    EXPECT_TRUE(zip.PrepareSourcePath(path));
    EXPECT_EQ(folder + "\\x\\y.txt", path);
    strcpy(path, "C:\\elsewhere");
    // An absolute path is left as given.
    EXPECT_TRUE(zip.PrepareSourcePath(path));
    EXPECT_STREQ("C:\\elsewhere", path);
    // Null buffers, as a host may pass them: refused, not followed.
    Open::UnterminatePath(nullptr);
    // Each helper is called with null, and the call returning is the check. PrepareSourcePath
    // reports false.
    Open::PrepareZipPath(nullptr);
    EXPECT_FALSE(zip.PrepareSourcePath(nullptr));
    SYSTEMTIME time;
    EXPECT_FALSE(Open::GetLastModified((folder + "\\missing").c_str(), time));
    // A failed lookup leaves the SYSTEMTIME with year 0 rather than stale data.
    EXPECT_EQ(0, time.wYear);
    EXPECT_TRUE(Open::GetLastModified(Src("small\\f.txt").c_str(), time));
    // f.txt has the same fixed time that the times_attrs fixture stores, compared as local time.
    EXPECT_EQ("2016-09-29 10:51:08", Text(time));
}

}  // namespace
