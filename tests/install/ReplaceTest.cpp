// The pieces of an install that replaces the old one: the deletability test that the
// exchange waits on, and the renames of the exchange with their recovery.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/FolderExchange.h"
#include "engine/InstallCheck.h"
#include "engine/SetupPlace.h"
#include "framework/Handles.h"

namespace {

std::wstring TempFolder(const wchar_t* name) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    return std::wstring(temp) + name;
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

void WriteText(const std::wstring& path, const char* text) {
    ScopedHandle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr));
    ASSERT_TRUE(file.valid()) << "cannot write the fixture";
    DWORD written = 0;
    ::WriteFile(file.get(), text, static_cast<DWORD>(strlen(text)), &written, nullptr);
}

// A fresh folder with a file at the top and one in a subfolder.
class Tree : public ::testing::Test {
protected:
    void SetUp() override {
        m_root = TempFolder(L"replace_test");
        RemoveOwnFolder(m_root);
        ASSERT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_root + L"\\sub").c_str(), nullptr));
        WriteText(m_root + L"\\top.txt", "top");
        WriteText(m_root + L"\\sub\\inner.dll", "inner");
    }
    void TearDown() override { RemoveOwnFolder(m_root); }
    std::wstring m_root;
};

TEST_F(Tree, DeletableAsTheDeleteMeetsIt) {
    const std::wstring inner = m_root + L"\\sub\\inner.dll";
    struct Case {
        const char* what;
        DWORD share;  // how another handle holds the file; ~0u: not held
        bool deletable;
    } const cases[] = {
        {"nothing held", ~0u, true},
        {"held without sharing", 0, false},
        {"held with read and write sharing", FILE_SHARE_READ | FILE_SHARE_WRITE, false},
        {"held with all sharing, delete too (an indexer)", FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
         true},
    };
    for (const Case& c : cases) {
        ScopedHandle holder;
        if (c.share != ~0u)
            holder.reset(CreateFileW(inner.c_str(), GENERIC_READ, c.share, nullptr, OPEN_EXISTING, 0, nullptr));
        std::wstring blocked;
        EXPECT_EQ(c.deletable, TreeDeletableNow(m_root, blocked)) << c.what;
        if (!c.deletable) {
            EXPECT_EQ(inner, blocked) << c.what;
        }
        EXPECT_TRUE(Exists(inner)) << c.what << ": the test deleted the file";
    }
}

// A loaded program or library has no open handle, only its image mapping.
TEST_F(Tree, ALoadedImageIsInUse) {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::wstring image = m_root + L"\\sub\\loaded.exe";
    ASSERT_TRUE(CopyFileW(self, image.c_str(), FALSE));
    HMODULE loaded = LoadLibraryW(image.c_str());
    ASSERT_NE(nullptr, loaded);
    std::wstring blocked;
    EXPECT_FALSE(TreeDeletableNow(m_root, blocked));
    EXPECT_EQ(image, blocked);
    FreeLibrary(loaded);
    EXPECT_TRUE(TreeDeletableNow(m_root, blocked));
}

TEST_F(Tree, AReadOnlyFileIsDeletableAndKeepsItsFlag) {
    const std::wstring top = m_root + L"\\top.txt";
    ASSERT_TRUE(SetFileAttributesW(top.c_str(), FILE_ATTRIBUTE_READONLY));
    const DWORD before = GetFileAttributesW(top.c_str());
    ASSERT_TRUE(before & FILE_ATTRIBUTE_READONLY);
    std::wstring blocked;
    EXPECT_TRUE(TreeDeletableNow(m_root, blocked)) << blocked;
    EXPECT_EQ(before, GetFileAttributesW(top.c_str()));
    SetFileAttributesW(top.c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(Deletable, AMissingFolderHoldsNothingInUse) {
    std::wstring blocked;
    EXPECT_TRUE(TreeDeletableNow(TempFolder(L"replace_test_missing"), blocked));
}

// install, install.~new and install.~old as the exchange leaves them at each moment.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = TempFolder(L"exchange_test");
        RemoveOwnFolder(m_base);
        ASSERT_TRUE(CreateDirectoryW(m_base.c_str(), nullptr));
    }
    void TearDown() override { RemoveOwnFolder(m_base); }
    // A folder holding one file that says which it is.
    void Make(const std::wstring& folder, const char* which) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteText(folder + L"\\which.txt", which);
    }
    std::string Which(const std::wstring& folder) {
        ScopedHandle file(CreateFileW((folder + L"\\which.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (!file.valid()) return Exists(folder) ? "?" : "-";
        char text[16] = {};
        DWORD read = 0;
        ReadFile(file.get(), text, sizeof text - 1, &read, nullptr);
        return text;
    }
    std::string State(const ExchangeFolders& f) { return Which(f.install) + " " + Which(f.fresh) + " " + Which(f.aside); }
    std::wstring m_base;
};

TEST_F(Exchange, NamesBesideTheInstallFolder) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    EXPECT_EQ(m_base + L"\\Kestrane", f.install);
    EXPECT_EQ(m_base + L"\\Kestrane.~new", f.fresh);
    EXPECT_EQ(m_base + L"\\Kestrane.~old", f.aside);
}

TEST_F(Exchange, BothRenamesPutTheNewInstallInPlace) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    Make(f.install, "old");
    Make(f.fresh, "new");
    std::wstring cause;
    ASSERT_TRUE(SetOldInstallAside(f, cause)) << cause;
    EXPECT_EQ("- new old", State(f));
    ASSERT_TRUE(PutNewInstallInPlace(f, cause)) << cause;
    EXPECT_EQ("new - old", State(f));
}

TEST_F(Exchange, ANewFolderThatCannotTakeThePlaceBringsTheOldBack) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    Make(f.install, "old");
    std::wstring cause;
    ASSERT_TRUE(SetOldInstallAside(f, cause));
    EXPECT_FALSE(PutNewInstallInPlace(f, cause));  // there is no new folder
    EXPECT_NE(std::wstring::npos, cause.find(L"Kestrane.~new"));
    EXPECT_EQ("old - -", State(f));
}

// What a run finds after an earlier one was cut short, and what it leaves.
TEST_F(Exchange, LeftoversOfAnInterruptedRun) {
    struct Case {
        const char* found;  // install, new, set aside: "-" missing
        const char* afterRestore;
        const char* afterCleanup;
    } const cases[] = {
        {"old new -", "old new -", "old - -"},  // cut short while unpacking
        {"- new old", "old new -", "old - -"},  // between the two renames
        {"- - old", "old - -", "old - -"},      // the same, the new folder already gone
        {"new - old", "new - old", "new - -"},  // before the old install was removed
        {"- new -", "- new -", "- - -"},        // a first install cut short
    };
    for (const Case& c : cases) {
        SetUp();
        const ExchangeFolders f(m_base + L"\\Kestrane");
        const std::string found = c.found;
        const std::wstring folders[3] = {f.install, f.fresh, f.aside};
        for (int i = 0, start = 0; i < 3; ++i) {
            const size_t end = found.find(' ', start);
            const std::string which = found.substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (which != "-") Make(folders[i], which.c_str());
            start = static_cast<int>(end + 1);
        }
        RestoreSetAsideInstall(f);
        EXPECT_EQ(c.afterRestore, State(f)) << c.found;
        RemoveLeftovers(f);
        EXPECT_EQ(c.afterCleanup, State(f)) << c.found;
        TearDown();
    }
}

// Whether setup, or its working folder, lies in the install folder.
TEST_F(Exchange, LiesInFolderByTheFoldersThemselves) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    Make(f.install, "old");
    Make(f.fresh, "new");
    ASSERT_TRUE(CreateDirectoryW((f.install + L"\\client").c_str(), nullptr));
    const struct {
        std::wstring path;
        bool inside;
    } cases[] = {
        {f.install, true},
        {f.install + L"\\", true},
        {f.install + L"\\client", true},
        {f.install + L"\\client\\setup.exe", true},  // need not exist
        {m_base + L"\\KESTRANE\\Client", true},
        {f.fresh + L"\\..\\Kestrane\\client", true},
        {f.fresh, false},  // a name that begins like the install folder's
        {f.fresh + L"\\setup.exe", false},
        {m_base, false},
        {m_base.substr(0, 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, LiesInFolder(c.path, f.install)) << std::string(c.path.begin(), c.path.end());
    EXPECT_FALSE(LiesInFolder(f.install, m_base + L"\\missing"));
    EXPECT_FALSE(LiesInFolder(f.install, L""));
}

TEST_F(Exchange, LeavesAWorkingFolderInTheInstallFolder) {
    const ExchangeFolders f(m_base + L"\\Kestrane");
    Make(f.install, "old");
    ASSERT_TRUE(CreateDirectoryW((f.install + L"\\client").c_str(), nullptr));
    wchar_t before[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, before);
    for (const std::wstring& start : {f.install, f.install + L"\\client"}) {
        ASSERT_TRUE(SetCurrentDirectoryW(start.c_str()));
        LeaveInstallFolder(f.install);
        wchar_t now[MAX_PATH] = {};
        GetCurrentDirectoryW(MAX_PATH, now);
        EXPECT_FALSE(LiesInFolder(now, f.install));
        // This program's own folder lies outside: it is the one taken.
        const std::wstring own = OwnProgramPath();
        const std::wstring ownFolder = own.substr(0, own.rfind(L'\\'));
        EXPECT_TRUE(LiesInFolder(ownFolder, now) && LiesInFolder(now, ownFolder));
        // Nothing holds the install folder now: it can be renamed.
        std::wstring cause;
        EXPECT_TRUE(SetOldInstallAside(f, cause)) << std::string(cause.begin(), cause.end());
        EXPECT_TRUE(MoveFileExW(f.aside.c_str(), f.install.c_str(), 0));
    }
    SetCurrentDirectoryW(before);
}

}  // namespace
