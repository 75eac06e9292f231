// The pieces of an install that replaces the old one: the deletability test that the
// exchange waits on, the renames of the exchange with their recovery, and the folders
// beside the install folder that setup may touch because it can prove it made them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "engine/FolderExchange.h"
#include "engine/InstallCheck.h"
#include "engine/SetupPlace.h"
#include "framework/Handles.h"
#include "winutil/FileUtil.h"
#include "winutil/SetupFolders.h"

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
        DeleteDirectory(m_root.c_str(), true);
        ASSERT_TRUE(CreateDirectoryW(m_root.c_str(), nullptr));
        ASSERT_TRUE(CreateDirectoryW((m_root + L"\\sub").c_str(), nullptr));
        WriteText(m_root + L"\\top.txt", "top");
        WriteText(m_root + L"\\sub\\inner.dll", "inner");
    }
    void TearDown() override { DeleteDirectory(m_root.c_str(), true); }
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

// A handle on a folder without delete sharing, as a program that has it as its working
// folder or a file in it open holds it: the folder cannot be renamed meanwhile.
class FolderHolder {
public:
    explicit FolderHolder(const std::wstring& folder)
        : m_handle(CreateFileW(folder.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                               OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr)) {}
    bool valid() const { return m_handle.valid(); }
    void ReleaseAfter(DWORD ms) {
        m_release = std::thread([this, ms] {
            Sleep(ms);
            m_handle.reset();
        });
    }
    ~FolderHolder() {
        if (m_release.joinable()) m_release.join();
    }

private:
    ScopedHandle m_handle;
    std::thread m_release;
};

// install, the new folder and the old install set aside, as the exchange leaves them,
// and what else stands at setup's names beside them.
class Exchange : public ::testing::Test {
protected:
    void SetUp() override {
        m_base = TempFolder(L"exchange_test");
        DeleteDirectory(m_base.c_str(), true);
        ASSERT_TRUE(CreateDirectoryW(m_base.c_str(), nullptr));
        m_install = m_base + L"\\Kestrane";
    }
    void TearDown() override { DeleteDirectory(m_base.c_str(), true); }
    // A folder holding one file that says which it is; setup's own when marked.
    void Make(const std::wstring& folder, const char* which, bool marked = false) {
        ASSERT_TRUE(CreateDirectoryW(folder.c_str(), nullptr));
        WriteText(folder + L"\\which.txt", which);
        if (marked) {
            ASSERT_TRUE(WriteSetupMarker(folder, SetupRun()));
        }
    }
    std::string Which(const std::wstring& folder) {
        if (folder.empty()) return "-";
        ScopedHandle file(CreateFileW((folder + L"\\which.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        if (!file.valid()) return Exists(folder) ? "?" : "-";
        char text[16] = {};
        DWORD read = 0;
        ReadFile(file.get(), text, sizeof text - 1, &read, nullptr);
        return text;
    }
    // What stands at the install folder and at the first two names of each kind.
    std::string State() {
        std::string state = Which(m_install);
        for (SetupFolderKind kind : {SetupFolderKind::kNew, SetupFolderKind::kOld})
            for (int attempt = 0; attempt < 2; ++attempt)
                state += " " + Which(SetupFolderName(m_install, kind, attempt));
        return state;
    }
    std::wstring New(int attempt = 0) { return SetupFolderName(m_install, SetupFolderKind::kNew, attempt); }
    std::wstring Old(int attempt = 0) { return SetupFolderName(m_install, SetupFolderKind::kOld, attempt); }
    std::wstring m_base, m_install;
};

TEST_F(Exchange, NamesBesideTheInstallFolder) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    EXPECT_EQ(m_install, f.install);
    EXPECT_EQ(m_base + L"\\Kestrane.~new", New(0));
    EXPECT_EQ(m_base + L"\\Kestrane.~new2", New(1));
    EXPECT_EQ(m_base + L"\\Kestrane.~old", Old(0));
    EXPECT_EQ(m_base + L"\\Kestrane.~old3", Old(2));
}

TEST_F(Exchange, BothRenamesPutTheNewInstallInPlaceAndOnlyThenTheOldGoes) {
    ExchangeFolders f(m_install);
    Make(m_install, "old");
    std::wstring cause;
    ASSERT_TRUE(MakeNewFolder(f, cause)) << cause;
    EXPECT_EQ(New(), f.fresh);
    EXPECT_TRUE(CarriesSetupMarker(f.fresh));
    WriteText(f.fresh + L"\\which.txt", "new");
    ASSERT_TRUE(SetOldInstallAside(f, cause)) << cause;
    EXPECT_EQ("- new - old -", State());
    EXPECT_TRUE(CarriesSetupMarker(Old()));
    ASSERT_TRUE(PutNewInstallInPlace(f, cause)) << cause;
    EXPECT_EQ("new - - old -", State());
    EXPECT_FALSE(Exists(m_install + L"\\" + kSetupMarkerName)) << "the marker stays out of the install";
    RemoveOldInstalls(f);
    EXPECT_EQ("new - - - -", State());
}

TEST_F(Exchange, ANewFolderThatCannotTakeThePlaceBringsTheOldBack) {
    ExchangeFolders f(m_install);
    Make(m_install, "old");
    std::wstring cause;
    ASSERT_TRUE(MakeNewFolder(f, cause)) << cause;
    ASSERT_TRUE(SetOldInstallAside(f, cause));
    const std::wstring fresh = f.fresh;
    FolderHolder holder(fresh);
    ASSERT_TRUE(holder.valid());
    const DWORD started = GetTickCount();
    EXPECT_FALSE(PutNewInstallInPlace(f, cause));
    EXPECT_LT(GetTickCount() - started, 3 * kRenameRetryMs) << "gave up within the bound";
    EXPECT_NE(std::wstring::npos, cause.find(L"Kestrane.~new"));
    EXPECT_EQ("old ? - - -", State());
    EXPECT_FALSE(Exists(m_install + L"\\" + kSetupMarkerName));
}

// A scanner or an indexer holds a folder for a moment: both renames wait for it.
TEST_F(Exchange, RenamesWaitForAFolderHeldForAMoment) {
    for (const bool heldAside : {true, false}) {
        SetUp();
        ExchangeFolders f(m_install);
        Make(m_install, "old");
        std::wstring cause;
        ASSERT_TRUE(MakeNewFolder(f, cause)) << cause;
        WriteText(f.fresh + L"\\which.txt", "new");
        {
            FolderHolder holder(heldAside ? m_install : f.fresh);
            ASSERT_TRUE(holder.valid());
            holder.ReleaseAfter(700);
            EXPECT_TRUE(SetOldInstallAside(f, cause)) << "install held: " << cause;
            EXPECT_TRUE(PutNewInstallInPlace(f, cause)) << "new folder held: " << cause;
        }
        EXPECT_EQ("new - - old -", State()) << heldAside;
        TearDown();
    }
}

// Whether setup, or its working folder, lies in the install folder.
TEST_F(Exchange, LiesInFolderByTheFoldersThemselves) {
    const ExchangeFolders f(m_base + L"\\Kestrane\\");
    Make(f.install, "old");
    // A sibling whose name begins like the install folder's.
    const std::wstring sibling = m_base + L"\\Kestrane.~new";
    Make(sibling, "new");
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
        {sibling + L"\\..\\Kestrane\\client", true},
        {sibling, false},
        {sibling + L"\\setup.exe", false},
        {m_base, false},
        {m_base.substr(0, 3), false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.inside, LiesInFolder(c.path, f.install)) << std::string(c.path.begin(), c.path.end());
    EXPECT_FALSE(LiesInFolder(f.install, m_base + L"\\missing"));
    EXPECT_FALSE(LiesInFolder(f.install, L""));
}

TEST_F(Exchange, LeavesAWorkingFolderInTheInstallFolder) {
    ExchangeFolders f(m_base + L"\\Kestrane");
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

TEST_F(Exchange, AnInstallFolderHeldForGoodStaysAsItWasWithinTheBound) {
    ExchangeFolders f(m_install);
    Make(m_install, "old");
    FolderHolder holder(m_install);
    ASSERT_TRUE(holder.valid());
    std::wstring cause;
    const DWORD started = GetTickCount();
    EXPECT_FALSE(SetOldInstallAside(f, cause));
    const DWORD took = GetTickCount() - started;
    EXPECT_GE(took, kRenameRetryMs / 2) << "retried";
    EXPECT_LT(took, 2 * kRenameRetryMs) << "within the bound";
    EXPECT_EQ("old - - - -", State());
    EXPECT_FALSE(Exists(m_install + L"\\" + kSetupMarkerName));
}

// What stands at setup's names before a run, and what the run may do with it: only
// folders it made (marked) are removed or restored; other names are taken instead.
TEST_F(Exchange, OnlyMarkedFoldersAreSetupsOwn) {
    struct Case {
        const char* what;
        const wchar_t* name;  // beside the install folder
        int kind;             // 0 the user's folder, 1 the user's file, 2 setup's folder
        const char* afterCleanup;
        const wchar_t* freshName;  // where the next new folder goes
    } const cases[] = {
        {"the user's folder named .~new", L"Kestrane.~new", 0, "old new - - -", L"Kestrane.~new2"},
        {"the user's file named .~new", L"Kestrane.~new", 1, "old ? - - -", L"Kestrane.~new2"},
        {"setup's new folder of an earlier run", L"Kestrane.~new", 2, "old - - - -", L"Kestrane.~new"},
        {"the user's folder named .~old", L"Kestrane.~old", 0, "old - - new -", L"Kestrane.~new"},
        {"the user's file named .~old", L"Kestrane.~old", 1, "old - - ? -", L"Kestrane.~new"},
        {"the user's folder named .~new7", L"Kestrane.~new7", 0, "old - - - -", L"Kestrane.~new"},
    };
    for (const Case& c : cases) {
        SetUp();
        Make(m_install, "old");
        const std::wstring path = m_base + L"\\" + c.name;
        if (c.kind == 1)
            WriteText(path, "the user's file");
        else
            Make(path, "new", c.kind == 2);
        ExchangeFolders f(m_install);
        RestoreSetAsideInstall(f);
        RemoveLeftovers(f);
        EXPECT_EQ(c.afterCleanup, State()) << c.what;
        std::wstring cause;
        ASSERT_TRUE(MakeNewFolder(f, cause)) << c.what;
        EXPECT_EQ(m_base + L"\\" + c.freshName, f.fresh) << c.what;
        ASSERT_TRUE(SetOldInstallAside(f, cause)) << c.what;
        ASSERT_TRUE(PutNewInstallInPlace(f, cause)) << c.what;
        RemoveOldInstalls(f);
        if (c.kind != 2) {
            EXPECT_TRUE(Exists(path)) << c.what << ": the user's own stays";
        }
        EXPECT_TRUE(FindSetupFolders(m_install).empty()) << c.what << ": none of setup's own left";
        TearDown();
    }
}

// What a run finds after an earlier one was cut short, and what it leaves: install,
// .~new, .~new2, .~old, .~old2; upper case marks setup's own folders, "+" an old install
// whose replacement stood complete.
TEST_F(Exchange, LeftoversOfAnInterruptedRun) {
    struct Case {
        const char* found;
        const char* afterRestore;
        const char* afterCleanup;
    } const cases[] = {
        {"old NEW - - -", "old new - - -", "old - - - -"},  // cut short while unpacking
        {"- NEW - OLD -", "old new - - -", "old - - - -"},  // between the two renames
        {"- - - OLD -", "old - - - -", "old - - - -"},      // the same, the new folder already gone
        {"new - - OLD+ -", "new - - old -", "new - - - -"},  // before the old install was removed
        {"new - - OLD -", "new - - old -", "new - - old -"},  // not known to be replaced: it waits
        {"- NEW - - -", "- new - - -", "- - - - -"},        // a first install cut short
        {"- - - old -", "- - - old -", "- - - old -"},      // a user's folder is no old install
        {"- - - OLDEST OLD", "old - - oldest -", "old - - oldest -"},  // the newest set aside goes back
    };
    for (const Case& c : cases) {
        SetUp();
        const std::string found = c.found;
        const std::wstring folders[5] = {m_install, New(0), New(1), Old(0), Old(1)};
        for (int i = 0, start = 0; i < 5; ++i) {
            const size_t end = found.find(' ', start);
            std::string which = found.substr(start, end == std::string::npos ? std::string::npos : end - start);
            start = static_cast<int>(end + 1);
            if (which == "-") continue;
            const bool replaced = which.back() == '+';
            if (replaced) which.pop_back();
            const bool marked = which != "old" && which != "new";
            for (char& ch : which) ch = static_cast<char>(tolower(ch));
            Make(folders[i], which.c_str(), marked);
            if (replaced) {
                ASSERT_TRUE(MarkSetupFolderReplaced(folders[i]));
            }
            Sleep(20);  // the later run is the newer
        }
        const ExchangeFolders f(m_install);
        RestoreSetAsideInstall(f);
        EXPECT_EQ(c.afterRestore, State()) << c.found;
        RemoveLeftovers(f);
        EXPECT_EQ(c.afterCleanup, State()) << c.found;
        TearDown();
    }
}

// An old install set aside that cannot be put back (held by another program) is never
// removed while no new install stands in its place.
TEST_F(Exchange, AnOldInstallThatCannotGoBackStaysWhole) {
    Make(Old(), "old", true);
    ASSERT_TRUE(CreateDirectoryW(m_install.c_str(), nullptr));  // made at start, empty
    {
        FolderHolder holder(Old());
        ASSERT_TRUE(holder.valid());
        const ExchangeFolders f(m_install);
        RestoreSetAsideInstall(f);
        RemoveLeftovers(f);
        EXPECT_EQ("? - - old -", State());
    }
    const ExchangeFolders f(m_install);
    RestoreSetAsideInstall(f);
    EXPECT_EQ("old - - - -", State());
}

// An old install set aside that cannot be removed does not block the next update: the
// install goes aside under the next free name.
TEST_F(Exchange, AnOldInstallThatCannotBeRemovedBlocksNothing) {
    Make(m_install, "older");
    Make(Old(), "oldest", true);
    ScopedHandle held(CreateFileW((Old() + L"\\which.txt").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                  OPEN_EXISTING, 0, nullptr));
    ASSERT_TRUE(held.valid());
    ExchangeFolders f(m_install);
    RestoreSetAsideInstall(f);
    RemoveLeftovers(f);
    std::wstring cause;
    ASSERT_TRUE(MakeNewFolder(f, cause)) << cause;
    WriteText(f.fresh + L"\\which.txt", "new");
    ASSERT_TRUE(SetOldInstallAside(f, cause)) << cause;
    EXPECT_EQ(Old(1), f.aside);
    ASSERT_TRUE(PutNewInstallInPlace(f, cause)) << cause;
    RemoveOldInstalls(f);
    EXPECT_EQ("new - - oldest -", State());
    EXPECT_TRUE(CarriesSetupMarker(Old())) << "still marked for a later run";
    held.reset();
    RemoveOldInstalls(f);
    EXPECT_EQ("new - - - -", State());
}

}  // namespace
