// The uninstaller's pieces without its window: which links go, which folder it accepts
// as the install folder, the self-deletion command, and the pacing of the removal.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "uninstall/Removal.h"
#include "uninstall/SelfDelete.h"
#include "uninstall/TarnwickUnInstallerDlg.h"
#include "winutil/FileUtil.h"
#include "winutil/ShellStart.h"
#include "winutil/ShortcutPaths.h"

namespace {

// Working folder of the test process, under which every scratch folder of this file is made.
std::wstring CurrentFolder() {
    wchar_t buffer[MAX_PATH] = {};
    GetCurrentDirectoryW(MAX_PATH, buffer);
    return buffer;
}

// A fresh folder below the test's work folder.
std::wstring Scratch(const std::wstring& name) {
    // Any folder left by an earlier run is deleted recursively first, so each case starts empty;
    // nested names such as L"Ostrevo\\Kestrane" need CreateDirectoryPath to make every missing
    // level.
    const std::wstring folder = CurrentFolder() + L"\\scratch\\" + name;
    DeleteDirectory(folder.c_str(), true);
    EXPECT_TRUE(CreateDirectoryPath(folder.c_str()));
    return folder;
}

void Touch(const std::wstring& path) {
    // Creates or truncates an empty file with no sharing and closes it at once; a failing
    // ASSERT_NE in this void helper returns only from the helper, not from the calling test.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << std::string(path.begin(), path.end());
    CloseHandle(file);
}

// True for files and folders alike, since only the failure of the attribute lookup is tested.
bool Exists(const std::wstring& path) { return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A failed lookup is reported with the CSIDL number but still returns an empty string, which later
// paths are then built on.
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
        // Both groups come from the per-user and the all-users Programs folders for the same
        // product name, so each case can tell which of the two the removal picked.
        userGroup = ProductGroupIn(Folder(CSIDL_PROGRAMS), L"Kestrane");
        commonGroup = ProductGroupIn(Folder(CSIDL_COMMON_PROGRAMS), L"Kestrane");
        userStartup = Folder(CSIDL_STARTUP);
        commonStartup = Folder(CSIDL_COMMON_STARTUP);
        userDesktop = Folder(CSIDL_DESKTOPDIRECTORY);
        commonDesktop = Folder(CSIDL_COMMON_DESKTOPDIRECTORY);
        // The startup and desktop folders may not exist on a fresh profile; making them lets Touch
        // write links there.
        for (const std::wstring* folder : {&userStartup, &commonStartup, &userDesktop, &commonDesktop})
            CreateDirectoryPath(folder->c_str());
        // Cleaning before each case as well as after it removes links left by an aborted earlier
        // run, which would otherwise decide the Exists checks.
        Clean();
    }
    void TearDown() override { Clean(); }
    void Clean() {
        for (const std::wstring& group : {userGroup, commonGroup}) {
            // The parent of each group, which the checks call Corvane, is deleted whole, so the
            // group and everything MakeGroup put in it go together.
            const std::wstring corvane = group.substr(0, group.rfind(L'\\'));
            DeleteDirectory(corvane.c_str(), true);
        }
        for (const std::wstring& folder : {userStartup, commonStartup, userDesktop, commonDesktop}) {
            // Only the two names the cases create are removed from these shared folders, so the
            // user's other links there are untouched.
            DeleteFileW(LauncherLinkIn(folder, L"Kestrane").c_str());
            DeleteFileW((folder + L"\\Other.lnk").c_str());
        }
    }
    // A group holding the launcher and the uninstall link; a failing ASSERT_TRUE here ends only
    // MakeGroup.
    void MakeGroup(const std::wstring& group) {
        ASSERT_TRUE(CreateDirectoryPath(group.c_str()));
        Touch(LauncherLinkIn(group, L"Kestrane"));
        Touch(UninstallLinkIn(group, L"Kestrane"));
    }
    std::wstring userGroup, commonGroup, userStartup, commonStartup, userDesktop, commonDesktop;
};

// With both groups present, the removal takes only the per-user one, and emptying a group must not
// take its parent folder with it.
TEST_F(Shortcuts, OnlyTheUsersGroupGoesWhenBothExistAndCorvaneStays) {
    MakeGroup(userGroup);
    MakeGroup(commonGroup);
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(userGroup));
    EXPECT_TRUE(Exists(userGroup.substr(0, userGroup.rfind(L'\\')))) << "Corvane";
    EXPECT_TRUE(Exists(LauncherLinkIn(commonGroup, L"Kestrane")));
    EXPECT_TRUE(Exists(UninstallLinkIn(commonGroup, L"Kestrane")));
}

// With no per-user group, the all-users group is the one removed, again without its parent.
TEST_F(Shortcuts, TheAllUsersGroupGoesWhenTheUserHasNone) {
    MakeGroup(commonGroup);
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(commonGroup));
    EXPECT_TRUE(Exists(commonGroup.substr(0, commonGroup.rfind(L'\\')))) << "Corvane";
}

// The removal deletes only its own two links; the group folder is kept because a foreign file
// remains in it.
TEST_F(Shortcuts, AGroupWithOtherFilesKeepsThemAndStays) {
    MakeGroup(userGroup);
    Touch(userGroup + L"\\notes.txt");
    RemoveProductShortcuts(L"Kestrane");
    EXPECT_FALSE(Exists(LauncherLinkIn(userGroup, L"Kestrane")));
    EXPECT_FALSE(Exists(UninstallLinkIn(userGroup, L"Kestrane")));
    EXPECT_TRUE(Exists(userGroup + L"\\notes.txt"));
}

TEST_F(Shortcuts, BothStartupLinksAndTheUsersDesktopLinkGoOthersStay) {
    // Each of the four folders gets the product's launcher and an unrelated link; the table below
    // says per folder whether the launcher must survive, while the unrelated link must survive
    // everywhere.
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

// The removal of the dialog on a folder of its own.
class RemovingDialog : public CTarnwickUnInstallerDlg {
public:
    using CTarnwickUnInstallerDlg::RemoveProduct;
};

// A removal that leaves a file behind must keep the uninstall link, the way to run it again, while
// the launcher links go either way.
TEST_F(Shortcuts, TheUninstallLinkStaysUntilTheRemovalIsComplete) {
    MakeGroup(userGroup);
    Touch(LauncherLinkIn(userDesktop, L"Kestrane"));
    const std::wstring folder = Scratch(L"installed");
    Touch(folder + L"\\held.dll");
    RemovingDialog dialog;
    // The install folder is given with a trailing separator.
    dialog.m_strInstallDir = folder + L"\\";
    {
        // In use: the removal is incomplete, and the page asks to run it again.
        ScopedHandle held(CreateFileW((folder + L"\\held.dll").c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr,
                                      OPEN_EXISTING, 0, nullptr));
        // Opened with read sharing only, so the file cannot be deleted while this handle lives;
        // the end of the block closes it before the second run.
        ASSERT_TRUE(held.valid());
        dialog.RemoveProduct();
        EXPECT_TRUE(dialog.m_bIncomplete.load());
        EXPECT_TRUE(Exists(UninstallLinkIn(userGroup, L"Kestrane"))) << "the way to run it again";
        EXPECT_FALSE(Exists(LauncherLinkIn(userGroup, L"Kestrane")));
        EXPECT_FALSE(Exists(LauncherLinkIn(userDesktop, L"Kestrane")));
    }
    // The run again, with the file released: now the link and its group go as well.
    dialog.RemoveProduct();
    // A second call on the same dialog object must clear the incomplete flag the first call set.
    EXPECT_FALSE(dialog.m_bIncomplete.load());
    EXPECT_FALSE(Exists(folder + L"\\held.dll"));
    EXPECT_FALSE(Exists(userGroup));
    EXPECT_TRUE(Exists(userGroup.substr(0, userGroup.rfind(L'\\')))) << "Corvane";
}

// --- The install folder check ------------------------------------------------------------

TEST(FolderCheck, TheSameFolderInAnyOfItsNamesAndNoOther) {
    // A sibling whose name begins with the folder's name, so matching must compare whole folders
    // rather than text prefixes.
    const std::wstring folder = Scratch(L"Ostrevo\\Kestrane");
    const std::wstring sibling = Scratch(L"Ostrevo\\Kestrane2");
    // A real child folder, so that a path going into it and back out by ".." exists.
    Scratch(L"Ostrevo\\Kestrane\\inner");
    wchar_t shortName[MAX_PATH] = {};
    // Needs short names on the scratch volume; the sibling's short name must not count as the
    // folder.
    ASSERT_NE(0u, GetShortPathNameW(sibling.c_str(), shortName, MAX_PATH));
    std::wstring upper = folder;
    // Upper-cases the copy in place, giving the same path in other case, which must still match.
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
    // Each path is compared with the folder in its long form, so steps, separators and case are
    // normalised on the first argument.
    for (const Case& c : cases)
        EXPECT_EQ(c.same, IsSameFolder(c.other, folder)) << std::string(c.other.begin(), c.other.end());

    // A short name of the folder itself names the same folder.
    ASSERT_NE(0u, GetShortPathNameW(folder.c_str(), shortName, MAX_PATH));
    // Both argument orders are checked, so neither side may be assumed to be in long form.
    EXPECT_TRUE(IsSameFolder(shortName, folder));
    EXPECT_TRUE(IsSameFolder(folder, shortName));
}

TEST(FolderCheck, ProgramFolderIsTheFolderOfThisFileWithASeparator) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring expected(path);
    // Keeps everything up to and including the last separator, so C:\t\run.exe becomes C:\t\.
    expected.erase(expected.rfind(L'\\') + 1);
    EXPECT_EQ(expected, ProgramFolder());
}

TEST(FolderCheck, WhatIsLeftIsOnlyTheKeptFile) {
    const std::wstring folder = Scratch(L"left");
    // An empty folder counts as holding only the kept file; the name compares without regard to
    // case and the folder may carry a trailing separator.
    EXPECT_TRUE(FolderHoldsOnly(folder, L"uninstall.exe")) << "empty";
    Touch(folder + L"\\uninstall.exe");
    EXPECT_TRUE(FolderHoldsOnly(folder, L"uninstall.exe"));
    EXPECT_TRUE(FolderHoldsOnly(folder + L"\\", L"UNINSTALL.EXE"));
    Scratch(L"left\\client");
    // A subfolder, even an empty one, makes the answer false, as do a missing folder and an empty
    // path.
    EXPECT_FALSE(FolderHoldsOnly(folder, L"uninstall.exe")) << "an empty folder is left too";
    EXPECT_FALSE(FolderHoldsOnly(folder + L"\\missing", L"uninstall.exe"));
    EXPECT_FALSE(FolderHoldsOnly(L"", L"uninstall.exe"));
}

// --- The self-deletion command ---------------------------------------------------------------

// The command's two forms around a path.
std::wstring RetryingCommand(const std::wstring& path) {
    // Up to ten tries, each deleting the file only if it still exists and then pausing with two
    // pings; the whole output goes to nul.
    return L"/c for /l %i in (1,1,10) do (if exist \"" + path + L"\" (del /f \"" + path +
           L"\" & ping -n 2 127.0.0.1)) > nul";
}
std::wstring SingleCommand(const std::wstring& path) { return L"/c del /f \"" + path + L"\" > nul"; }

TEST(SelfDeleteCommand, RetryingWhenItFitsOnceWhenOnlyThatFitsElseNone) {
    wchar_t buffer[MAX_PATH];
    // A short path, as a caller would pass, must give the retrying form.
    ASSERT_TRUE(FormatSelfDeleteParameters(L"C:\\USERS\\A\\APPDATA\\ROAMING\\OSTREVO\\KESTRANE\\UNINST~1.EXE", buffer,
                                           MAX_PATH));
    EXPECT_EQ(RetryingCommand(L"C:\\USERS\\A\\APPDATA\\ROAMING\\OSTREVO\\KESTRANE\\UNINST~1.EXE"), buffer);

    // 81 characters around the path written twice and the terminator: 89 fit in 260;
    // 17 around the single try: 241 fit.
    enum Form { kRetrying, kSingle, kNone };
    struct Case {
        size_t pathLength;
        Form form;
    } cases[] = {{1, kRetrying}, {89, kRetrying}, {90, kSingle}, {200, kSingle},
                 {241, kSingle}, {242, kNone},    {259, kNone},  {400, kNone}};
    for (const Case& c : cases) {
        const std::wstring used(c.pathLength, L'A');
        // Filling with 'x' first lets the kNone case show that the function wrote a terminator at
        // the start rather than leaving part of a command.
        wmemset(buffer, L'x', MAX_PATH);
        EXPECT_EQ(c.form != kNone, FormatSelfDeleteParameters(used.c_str(), buffer, MAX_PATH)) << c.pathLength;
        if (c.form == kRetrying) EXPECT_EQ(RetryingCommand(used), std::wstring(buffer)) << c.pathLength;
        if (c.form == kSingle) EXPECT_EQ(SingleCommand(used), std::wstring(buffer)) << c.pathLength;
        if (c.form == kNone) EXPECT_EQ(L'\0', buffer[0]) << "nothing of a cut command is left";
    }
    // Null and empty paths give no command.
    EXPECT_FALSE(FormatSelfDeleteParameters(nullptr, buffer, MAX_PATH));
    EXPECT_FALSE(FormatSelfDeleteParameters(L"", buffer, MAX_PATH));
}

TEST(SelfDeleteCommand, NoCommandForAPathThatTheInterpreterWouldExpand) {
    // %OS% would become Windows_NT and the command would delete a file elsewhere.
    const wchar_t* paths[] = {L"C:\\users\\u\\p%OS%q\\Ostrevo\\Kestrane\\UNINST~1.EXE",
                              L"C:\\users\\u\\P%OS%Q~1\\Ostrevo\\Kestrane\\UNINST~1.EXE",
                              L"C:\\users\\u\\100%\\UNINST~1.EXE", L"%"};
    // Every percent sign refuses the command, a lone one included, and the buffer is still left
    // empty.
    for (const wchar_t* path : paths) {
        wchar_t buffer[MAX_PATH];
        wmemset(buffer, L'x', MAX_PATH);
        EXPECT_FALSE(FormatSelfDeleteParameters(path, buffer, MAX_PATH)) << std::wstring(path).size();
        EXPECT_EQ(L'\0', buffer[0]);
    }
}

// Runs the interpreter named by COMSPEC on the command for path, hidden, to its end.
DWORD RunDeleteCommand(const std::wstring& path) {
    wchar_t comspec[MAX_PATH] = {}, parameters[MAX_PATH] = {};
    EXPECT_NE(0u, GetEnvironmentVariableW(L"COMSPEC", comspec, MAX_PATH));
    EXPECT_TRUE(FormatSelfDeleteParameters(path.c_str(), parameters, MAX_PATH));
    ScopedHandle process;
    // SEE_MASK_NOCLOSEPROCESS keeps the process handle so the wait can follow it; the wait is
    // capped at 60 s.
    EXPECT_TRUE(ShellStart(comspec, L"Open", parameters, SW_HIDE, SEE_MASK_NOCLOSEPROCESS, process));
    const DWORD start = GetTickCount();
    if (process.valid()) WaitForSingleObject(process.get(), 60000);
    // The elapsed time is returned for the held case to compare with its hold; unsigned
    // subtraction stays correct across one wrap of the tick count.
    return GetTickCount() - start;
}

// Holds a file open without delete sharing, as a process still mapping it would, for
// a while on a thread of its own.
class HeldFile {
public:
    // Members are built in declaration order, so m_file and m_ms are set before the thread that
    // reads them starts; m_thread has to stay declared last.
    HeldFile(const std::wstring& path, DWORD ms)
        : m_file(CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr)),
          m_ms(ms),
          m_thread(CreateThread(nullptr, 0, &HeldFile::Release, this, 0, nullptr)) {}
    // Waiting for the thread keeps this object, which the thread uses, alive until the file has
    // been closed.
    ~HeldFile() { WaitForSingleObject(m_thread.get(), INFINITE); }
    bool valid() const { return m_file.valid() && m_thread.valid(); }

private:
    // Runs on the extra thread: sleeps for the hold time, then closes the handle, which is what
    // lets a later delete try succeed.
    static DWORD WINAPI Release(void* self) {
        auto* held = static_cast<HeldFile*>(self);
        Sleep(held->m_ms);
        held->m_file.reset();
        return 0;
    }
    ScopedHandle m_file;
    DWORD m_ms;
    ScopedHandle m_thread;
};

TEST(SelfDeleteCommand, TheInterpreterDeletesAReadOnlyFileOnceItIsReleased) {
    // The retrying command for a short path; the single try for one too long to be
    // written twice (nested 8.3 folders keep it long in its short form as well).
    std::wstring deep = L"long";
    while ((CurrentFolder() + L"\\scratch\\" + deep).size() < 130) deep += L"\\ABCDEFGH";
    struct Case {
        std::wstring folder;
        const wchar_t* form;
        DWORD heldMs;
    } cases[] = {{Scratch(L"self"), L"/c for ", 2500}, {Scratch(deep), L"/c del ", 0}};
    for (const Case& c : cases) {
        const std::wstring file = c.folder + L"\\uninstall.exe";
        Touch(file);
        // Read-only, so each case shows that del /f removes such a file as well.
        ASSERT_TRUE(SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_READONLY));
        wchar_t shortPath[MAX_PATH] = {}, parameters[MAX_PATH] = {};
        ASSERT_NE(0u, GetShortPathNameW(file.c_str(), shortPath, MAX_PATH));
        ASSERT_TRUE(FormatSelfDeleteParameters(shortPath, parameters, MAX_PATH));
        // Confirms which form was produced before it is run.
        ASSERT_EQ(0, wcsncmp(parameters, c.form, wcslen(c.form))) << std::wstring(shortPath).size();
        DWORD took = 0;
        {
            std::unique_ptr<HeldFile> held;
            if (c.heldMs) {
                held.reset(new HeldFile(file, c.heldMs));
                ASSERT_TRUE(held->valid());
            }
            // The held file object is destroyed at the end of the block, after the command has
            // finished, joining its thread.
            took = RunDeleteCommand(shortPath);
        }
        EXPECT_FALSE(Exists(file)) << std::wstring(shortPath).size();
        if (c.heldMs) EXPECT_GE(took, c.heldMs) << "tried again until the file was released";
        // Clears the flag in case the file survived, so it is not left read-only.
        SetFileAttributesW(file.c_str(), FILE_ATTRIBUTE_NORMAL);
    }
}

// --- Pacing -------------------------------------------------------------------------------------

// The dialog without its window: threads that may fail to start, and a removal that
// does nothing but note that it ran.
class PacedDialog : public CTarnwickUnInstallerDlg {
public:
    bool failRemovalThread = false;
    bool removalRan = false;
    // Calls the pacing procedure directly on the test thread, so Run returns only when the pacing
    // has ended.
    void Run() { ProgressThread(this); }

protected:
    void StartThread(unsigned(__stdcall* procedure)(void*), ScopedHandle& thread) override {
        // Refuses only the removal procedure, and only when asked, leaving the handle as given;
        // every other procedure goes to the real StartThread.
        if (failRemovalThread && procedure == &CTarnwickUnInstallerDlg::RemovalThread) return;
        CTarnwickUnInstallerDlg::StartThread(procedure, thread);
    }
    // Stands in for the real removal so the pacing can be timed without touching files.
    void RemoveProduct() override { removalRan = true; }
};

TEST(Pacing, AFinishedRemovalFillsTheBarAndShowsTheFinishPage) {
    PacedDialog dialog;
    const DWORD start = GetTickCount();
    dialog.Run();
    const DWORD took = GetTickCount() - start;
    EXPECT_TRUE(dialog.removalRan);
    EXPECT_EQ(100, dialog.m_nProgress.load());
    // Page 2 is the finish page.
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
    // When the removal thread cannot start, the pacing must not sit at its ceiling waiting for a
    // worker that never runs.
    EXPECT_LT(GetTickCount() - start, 1000u) << "no wait at 93 %";
    EXPECT_FALSE(dialog.removalRan);
    EXPECT_EQ(2, dialog.m_nPage.load());
    EXPECT_TRUE(dialog.m_bIncomplete.load());
}

TEST(Pacing, ThreadProceduresIgnoreANullDialog) {
    // Both thread procedures take the dialog as their argument and must return 0 when it is null.
    EXPECT_EQ(0u, CTarnwickUnInstallerDlg::ProgressThread(nullptr));
    EXPECT_EQ(0u, CTarnwickUnInstallerDlg::RemovalThread(nullptr));
}

}  // namespace
