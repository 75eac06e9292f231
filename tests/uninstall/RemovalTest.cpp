// The uninstaller's pieces without its window: which links go, which folder it accepts
// as the install folder, the self-deletion command, and the pacing of the removal.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "uninstall/Removal.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/TarnwickUnInstallerDlg.h"
#include "winutil/FileUtil.h"
#include "winutil/ShortcutPaths.h"

namespace {

std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

// A fresh folder below the test's work folder.
std::wstring Scratch(const std::wstring& name) {
    const std::wstring folder = CurrentFolder() + L"\\scratch\\" + name;
    DeleteDirectory(folder.c_str(), true);
    EXPECT_TRUE(CreateDirectoryPath(folder.c_str()));
    return folder;
}

void Touch(const std::wstring& path) {
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << std::string(path.begin(), path.end());
    CloseHandle(file);
}

bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

std::wstring Folder(int csidl) {
    std::wstring folder;
    EXPECT_TRUE(ReadShellFolder(csidl, folder)) << csidl;
    return folder;
}

// --- Shortcuts -------------------------------------------------------------------------

// The link places of this prefix, filled per case and emptied again afterwards.
class Shortcuts : public ::testing::Test {
protected:
    void SetUp() override {
        userGroup = ProductGroupIn(Folder(CSIDL_PROGRAMS), L"Kestrane");
        commonGroup = ProductGroupIn(Folder(CSIDL_COMMON_PROGRAMS), L"Kestrane");
        userStartup = Folder(CSIDL_STARTUP);
        commonStartup = Folder(CSIDL_COMMON_STARTUP);
        userDesktop = Folder(CSIDL_DESKTOPDIRECTORY);
        commonDesktop = Folder(CSIDL_COMMON_DESKTOPDIRECTORY);
        for (const std::wstring* folder : {&userStartup, &commonStartup, &userDesktop, &commonDesktop})
            CreateDirectoryPath(folder->c_str());
        Clean();
    }
    void TearDown() override { Clean(); }
    void Clean() {
        for (const std::wstring& group : {userGroup, commonGroup}) {
            const std::wstring corvane = group.substr(0, group.rfind(L'\\'));
            DeleteDirectory(corvane.c_str(), true);
        }
        for (const std::wstring& folder : {userStartup, commonStartup, userDesktop, commonDesktop}) {
            DeleteFileW(LauncherLinkIn(folder, L"Kestrane").c_str());
            DeleteFileW((folder + L"\\Other.lnk").c_str());
        }
    }
    void MakeGroup(const std::wstring& group) {
        ASSERT_TRUE(CreateDirectoryPath(group.c_str()));
        Touch(LauncherLinkIn(group, L"Kestrane"));
        Touch(UninstallLinkIn(group, L"Kestrane"));
    }
    std::wstring userGroup, commonGroup, userStartup, commonStartup, userDesktop, commonDesktop;
};

TEST_F(Shortcuts, OnlyTheUsersGroupGoesWhenBothExistAndCorvaneStays) {
    MakeGroup(userGroup);
    MakeGroup(commonGroup);
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(userGroup));
    EXPECT_TRUE(Exists(userGroup.substr(0, userGroup.rfind(L'\\')))) << "Corvane";
    EXPECT_TRUE(Exists(LauncherLinkIn(commonGroup, L"Kestrane")));
    EXPECT_TRUE(Exists(UninstallLinkIn(commonGroup, L"Kestrane")));
}

TEST_F(Shortcuts, TheAllUsersGroupGoesWhenTheUserHasNone) {
    MakeGroup(commonGroup);
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(commonGroup));
    EXPECT_TRUE(Exists(commonGroup.substr(0, commonGroup.rfind(L'\\')))) << "Corvane";
}

TEST_F(Shortcuts, AGroupWithOtherFilesKeepsThemAndStays) {
    MakeGroup(userGroup);
    Touch(userGroup + L"\\notes.txt");
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(LauncherLinkIn(userGroup, L"Kestrane")));
    EXPECT_FALSE(Exists(UninstallLinkIn(userGroup, L"Kestrane")));
    EXPECT_TRUE(Exists(userGroup + L"\\notes.txt"));
}

TEST_F(Shortcuts, BothStartupLinksAndTheUsersDesktopLinkGoOthersStay) {
    for (const std::wstring& folder : {userStartup, commonStartup, userDesktop, commonDesktop}) {
        Touch(LauncherLinkIn(folder, L"Kestrane"));
        Touch(folder + L"\\Other.lnk");
    }
    RemoveProductShortcuts(L"Kestrane");
    struct Case {
        const std::wstring& folder;
        bool linkStays;
    } cases[] = {{userStartup, false}, {commonStartup, false}, {userDesktop, false}, {commonDesktop, true}};
    for (const Case& c : cases) {
        EXPECT_EQ(c.linkStays, Exists(LauncherLinkIn(c.folder, L"Kestrane")))
            << std::string(c.folder.begin(), c.folder.end());
        EXPECT_TRUE(Exists(c.folder + L"\\Other.lnk"));
    }
}

// --- The install folder check ------------------------------------------------------------

TEST(FolderCheck, TheSameFolderInAnyOfItsNamesAndNoOther) {
    const std::wstring folder = Scratch(L"Ostrevo\\Kestrane");
    const std::wstring sibling = Scratch(L"Ostrevo\\Kestrane2");
    Scratch(L"Ostrevo\\Kestrane\\inner");
    wchar_t shortName[MAX_PATH] = {};
    ASSERT_NE(0u, GetShortPathNameW(sibling.c_str(), shortName, MAX_PATH));
    std::wstring upper = folder;
    CharUpperBuffW(&upper[0], static_cast<DWORD>(upper.size()));
    struct Case {
        std::wstring other;
        bool same;
    } cases[] = {
        {folder, true},
        {folder + L"\\", true},
        {upper, true},
        {folder + L"\\inner\\..", true},
        {folder + L"\\.\\", true},
        {sibling, false},
        {shortName, false},
        {folder + L"\\inner", false},
        {folder.substr(0, folder.rfind(L'\\')), false},
        {folder + L"\\missing\\..\\..\\Kestrane3", false},
        {L"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.same, IsSameFolder(c.other, folder)) << std::string(c.other.begin(), c.other.end());

    // A short name of the folder itself names the same folder.
    ASSERT_NE(0u, GetShortPathNameW(folder.c_str(), shortName, MAX_PATH));
    EXPECT_TRUE(IsSameFolder(shortName, folder));
    EXPECT_TRUE(IsSameFolder(folder, shortName));
}

TEST(FolderCheck, ProgramFolderIsTheFolderOfThisFileWithASeparator) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring expected(path);
    expected.erase(expected.rfind(L'\\') + 1);
    EXPECT_EQ(expected, ProgramFolder());
}

TEST(FolderCheck, WhatIsLeftIsOnlyTheKeptFile) {
    const std::wstring folder = Scratch(L"left");
    EXPECT_TRUE(FolderHoldsOnly(folder, L"uninstall.exe")) << "empty";
    Touch(folder + L"\\uninstall.exe");
    EXPECT_TRUE(FolderHoldsOnly(folder, L"uninstall.exe"));
    EXPECT_TRUE(FolderHoldsOnly(folder + L"\\", L"UNINSTALL.EXE"));
    Scratch(L"left\\client");
    EXPECT_FALSE(FolderHoldsOnly(folder, L"uninstall.exe")) << "an empty folder is left too";
    EXPECT_FALSE(FolderHoldsOnly(folder + L"\\missing", L"uninstall.exe"));
    EXPECT_FALSE(FolderHoldsOnly(L"", L"uninstall.exe"));
}

// --- The self-deletion command ---------------------------------------------------------------

TEST(SelfDeleteCommand, TheWholeCommandOrNone) {
    wchar_t buffer[MAX_PATH];
    ASSERT_TRUE(FormatSelfDeleteParameters(L"C:\\USERS\\A\\APPDATA\\ROAMING\\OSTREVO\\KESTRANE\\UNINST~1.EXE", buffer,
                                           MAX_PATH));
    EXPECT_STREQ(L"/c del \"C:\\USERS\\A\\APPDATA\\ROAMING\\OSTREVO\\KESTRANE\\UNINST~1.EXE\" > nul", buffer);

    // 15 characters around the path and the terminator: 244 fit in 260, 245 do not.
    struct Case {
        size_t pathLength;
        bool fits;
    } cases[] = {{1, true}, {200, true}, {244, true}, {245, false}, {259, false}, {400, false}};
    for (const Case& c : cases) {
        const std::wstring used(c.pathLength, L'A');
        wmemset(buffer, L'x', MAX_PATH);
        EXPECT_EQ(c.fits, FormatSelfDeleteParameters(used.c_str(), buffer, MAX_PATH)) << c.pathLength;
        if (c.fits)
            EXPECT_EQ(L"/c del \"" + used + L"\" > nul", std::wstring(buffer));
        else
            EXPECT_EQ(L'\0', buffer[0]) << "nothing of a cut command is left";
    }
    EXPECT_FALSE(FormatSelfDeleteParameters(nullptr, buffer, MAX_PATH));
    EXPECT_FALSE(FormatSelfDeleteParameters(L"", buffer, MAX_PATH));
}

// --- Pacing -------------------------------------------------------------------------------------

// The dialog without its window: threads that may fail to start, and a removal that
// does nothing but note that it ran.
class PacedDialog : public CTarnwickUnInstallerDlg {
public:
    bool failRemovalThread = false;
    bool removalRan = false;
    void Run() { ProgressThread(this); }

protected:
    void StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread) override {
        if (failRemovalThread && procedure == &CTarnwickUnInstallerDlg::RemovalThread) return;
        CTarnwickUnInstallerDlg::StartThread(procedure, thread);
    }
    void RemoveProduct() override { removalRan = true; }
};

TEST(Pacing, AFinishedRemovalFillsTheBarAndShowsTheFinishPage) {
    PacedDialog dialog;
    const DWORD start = GetTickCount();
    dialog.Run();
    const DWORD took = GetTickCount() - start;
    EXPECT_TRUE(dialog.removalRan);
    EXPECT_EQ(100, dialog.m_nProgress.load());
    EXPECT_EQ(2, dialog.m_nPage.load());
    EXPECT_FALSE(dialog.m_bIncomplete.load());
    EXPECT_GE(took, 390u) << "two paced steps at least";
    EXPECT_LT(took, 3000u);
}

TEST(Pacing, ARemovalThreadThatCannotStartEndsOnTheFinishPageAsIncomplete) {
    PacedDialog dialog;
    dialog.failRemovalThread = true;
    const DWORD start = GetTickCount();
    dialog.Run();
    EXPECT_LT(GetTickCount() - start, 1000u) << "no wait at 93 %";
    EXPECT_FALSE(dialog.removalRan);
    EXPECT_EQ(2, dialog.m_nPage.load());
    EXPECT_TRUE(dialog.m_bIncomplete.load());
}

TEST(Pacing, ThreadProceduresIgnoreANullDialog) {
    EXPECT_EQ(0u, CTarnwickUnInstallerDlg::ProgressThread(nullptr));
    EXPECT_EQ(0u, CTarnwickUnInstallerDlg::RemovalThread(nullptr));
}

}  // namespace
