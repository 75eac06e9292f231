// The wizard's commands without its window: what "完成" does before it starts the
// product, and an install that cannot start its thread.
#include <gtest/gtest.h>

#include <windows.h>

#include <string>

#include "engine/SingleInstance.h"
#include "wizard/TarnwickInstallerDlg.h"

namespace {

// Full path of a file in the folder of the running test program: C:\t\tests.exe with
// guard_probe.exe gives C:\t\guard_probe.exe.
std::wstring ProgramBeside(const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring folder(path);
    return folder.substr(0, folder.rfind(L'\\') + 1) + name;
}

std::string ReadWhole(const std::wstring& path) {
    std::string text;
    // Sharing writing and deletion lets the file be read while its writer still holds it; a
    // missing file yields an empty string.
    HANDLE file = CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                              nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return text;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(file, buffer, sizeof buffer, &got, nullptr) && got > 0) text.append(buffer, got);
    CloseHandle(file);
    return text;
}

TEST(Finish, TheProductStartsAfterSetupHasGivenUpItsMutexes) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring report = std::wstring(temp) + L"guard_probe_report.txt";
    DeleteFileW(report.c_str());
    SetEnvironmentVariableW(L"KESTRANE_GUARD_REPORT", report.c_str());

    // Taking the guard here gives LaunchAfterSetup mutexes to give up; the probe's report shows
    // whether they were free when it started.
    ASSERT_EQ(kSingleInstanceOk, TakeSingleInstanceGuard()) << "no other setup in this prefix";
    CTarnwickInstallerDlg wizard;
    wizard.m_strStartUpPath = ProgramBeside(L"guard_probe.exe");
    wizard.LaunchAfterSetup();

    std::string seen;
    // Polls every 100 ms, for 30 s at most, until the report has content.
    for (int i = 0; i < 300 && (seen = ReadWhole(report)).empty(); ++i) Sleep(100);
    EXPECT_EQ("OnlyRun=free RunOnce=free", seen);
    DeleteFileW(report.c_str());
    SetEnvironmentVariableW(L"KESTRANE_GUARD_REPORT", nullptr);

    // Given up for good: the guard can be taken again.
    EXPECT_EQ(kSingleInstanceOk, TakeSingleInstanceGuard());
    ReleaseSingleInstanceGuard();
}

// The wizard with a pacing thread that cannot be started.
class NoThreadWizard : public CTarnwickInstallerDlg {
protected:
    // Leaves the handle empty, as a thread that failed to start would.
    void StartThread(unsigned(__stdcall*)(void*), ScopedHandle& thread) override { thread.reset(); }
};

TEST(Install, APacingThreadThatCannotStartShowsTheFailureOnTheFinishedPage) {
    NoThreadWizard wizard;
    // Starts on the installing page, the page from which an install is begun.
    wizard.m_nPage = 1;
    wizard.StartInstall();
    EXPECT_EQ(2, wizard.m_nPage.load()) << "not left on the installing page";
    EXPECT_TRUE(wizard.m_bDone.load());
    EXPECT_TRUE(wizard.m_bFailed.load()) << "the finished page tells the failure, and setup ends with -1";
}

}  // namespace
