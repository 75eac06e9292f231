// Unit checks of the setup entry's switch and of the prerequisite probes. The whole
// install, with real setup.exe runs, is checked by install_test.sh around this program.
#include <windows.h>
#include <process.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/CommandLine.h"
#include "engine/InstallSequence.h"
#include "engine/Runtime.h"
#include "engine/InstallState.h"
#include "framework/Handles.h"
#include "framework/Module.h"

namespace {

// Each case is one command line and whether HasSilentSwitch must find the switch in it. A token
// counts only when it is exactly "-silent" in any letter case, and quotes join their contents into
// one token. So "\"-silent \"" fails because of its trailing space, "\"setup.exe -silent\"" fails
// because it is a single token, and "-silently" and "/silent" fail because they are other words.
TEST(SilentSwitch, AnyLetterCaseInAnyPositionIsTheOnlySpellingThatCounts) {
    struct Case {
        const wchar_t* commandLine;
        bool silent;
    };
    const Case cases[] = {
        {L"setup.exe -silent", true},
        {L"setup.exe -SILENT", true},
        {L"setup.exe -Silent", true},
        {L"\"C:\\a b\\setup.exe\" x -sIlEnT y", true},
        {L"-silent", true},  // the program path is a token too
        {L"setup.exe \"-silent\"", true},
        {L"setup.exe", false},
        {L"setup.exe /silent", false},
        {L"setup.exe --silent", false},
        {L"setup.exe -silently", false},
        {L"setup.exe -silen", false},
        {L"setup.exe \"-silent \"", false},
        {L"\"setup.exe -silent\"", false},  // one quoted token
        {L"", false},
    };
    for (const Case& c : cases) EXPECT_EQ(c.silent, HasSilentSwitch(c.commandLine)) << c.commandLine;
    // A null command line gives false, the same answer as the empty string.
    EXPECT_FALSE(HasSilentSwitch(nullptr));
}

// IsDotNet20Installed reads this key under HKEY_LOCAL_MACHINE. The fixture below changes only its
// "Install" value, in the 32-bit or the 64-bit registry view.
const wchar_t kDotNetKey[] = L"Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727";

// Writes (or with a null data, removes) "Install" in one registry view, and leaves
// the key as it found it.
class DotNetKey : public ::testing::Test {
protected:
    // Both views are cleared after every test, so a value left by one case cannot make a later
    // test see the runtime as present.
    void TearDown() override {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) Remove(view);
    }
    // An ASSERT inside this void helper leaves only the helper. The calling test goes on, and its
    // next check then runs against whatever value is stored.
    static void Put(REGSAM view, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDotNetKey, 0, nullptr, 0,
                                                 KEY_WRITE | view, nullptr, &key, nullptr));
        // The size is in bytes: the text case passes sizeof textOne, which is two wide characters
        // with the terminator, or 4 bytes.
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Install", 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    static void Remove(REGSAM view) {
        HKEY key = nullptr;
        // A missing key leaves nothing to remove, so teardown also works on a prefix that never
        // had the key.
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDotNetKey, 0, KEY_WRITE | view, &key) != ERROR_SUCCESS) return;
        RegDeleteValueW(key, L"Install");
        RegCloseKey(key);
    }
};

// Every case overwrites the same value, so each check sees only its own case. QWORD 1 and binary
// 01 00 00 00 begin with the same bytes as DWORD 1, so the probe must check the type as well as
// the data.
TEST_F(DotNetKey, OnlyTheDwordOneInThe32BitViewCountsAsInstalled) {
    const DWORD one = 1, zero = 0, two = 2;
    const unsigned long long wideOne = 1;
    const BYTE binaryOne[4] = {1, 0, 0, 0};
    const wchar_t textOne[] = L"1";
    struct Case {
        const char* what;
        DWORD type;
        const void* data;
        DWORD size;
        bool installed;
    };
    const Case cases[] = {
        {"DWORD 1", REG_DWORD, &one, sizeof one, true},
        {"DWORD 0", REG_DWORD, &zero, sizeof zero, false},
        {"DWORD 2", REG_DWORD, &two, sizeof two, false},
        {"QWORD 1", REG_QWORD, &wideOne, sizeof wideOne, false},
        {"binary 01 00 00 00", REG_BINARY, binaryOne, sizeof binaryOne, false},
        {"text \"1\"", REG_SZ, textOne, sizeof textOne, false},
    };
    for (const Case& c : cases) {
        Put(KEY_WOW64_32KEY, c.type, c.data, c.size);
        EXPECT_EQ(c.installed, IsDotNet20Installed()) << c.what;
    }
    // Only the value goes; the key stays, so this covers a present key with no "Install" value.
    Remove(KEY_WOW64_32KEY);
    EXPECT_FALSE(IsDotNet20Installed()) << "value missing";
}

TEST_F(DotNetKey, TheValueOfA64BitRuntimeDoesNotCount) {
    const DWORD one = 1;
    // Only the 64-bit view gets the value, and TearDown removes it again.
    Put(KEY_WOW64_64KEY, REG_DWORD, &one, sizeof one);
    EXPECT_FALSE(IsDotNet20Installed());
}

// This test program carries none of setup's packages, so the runtime installer cannot
// be written: the report gets the text the user is to see.
TEST_F(DotNetKey, ARedistributableThatCannotBeWrittenIsReported) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::vector<std::wstring> reports;
    // Each call reports through the callback, and the first call here must report exactly once.
    InstallDotNet20(temp, [&](const std::wstring& text) { reports.push_back(text); });
    ASSERT_EQ(1u, reports.size());
    EXPECT_EQ(L".net环境安装失败！请手动安装", reports[0]);

    const DWORD one = 1;
    // With the 32-bit value present, the second call must return without any report.
    Put(KEY_WOW64_32KEY, REG_DWORD, &one, sizeof one);
    reports.clear();
    InstallDotNet20(temp, [&](const std::wstring& text) { reports.push_back(text); });
    EXPECT_TRUE(reports.empty()) << "runtime present: nothing to do";
}

TEST(ReadRegistryValue, FailsForAMissingKeyOrValueAndReadsAnExistingOne) {
    // size is set again before each read, so every call gets the full buffer size whatever the
    // read before left in it.
    DWORD type = 0, data = 0, size = sizeof data;
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, L"Software\\Kestrane\\NoSuchKey", L"x", &type, &data, &size));
    size = sizeof data;
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"NoSuchValue", &type, &data, &size));

    wchar_t text[MAX_PATH] = {};
    size = sizeof text;
    // The buffer is MAX_PATH wide characters, 520 bytes. The check relies on the prefix's default
    // user TEMP, which is text containing "Temp".
    ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"TEMP", &type, text, &size));
    EXPECT_TRUE(type == REG_SZ || type == REG_EXPAND_SZ);
    EXPECT_NE(nullptr, wcsstr(text, L"Temp"));
}

TEST(StartProgram, AMissingProgramIsAFailedStart) {
    EXPECT_FALSE(StartProgram(L"C:\\no\\such\\program.exe", true, INFINITE));
}

// This returns the running test program's folder with its trailing backslash, so
// "C:\t\install_test.exe" gives "C:\t\". If the path had no backslash, rfind gives npos, npos + 1
// wraps to 0, and the result is empty.
std::wstring TestProgramFolder() {
    wchar_t self[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    std::wstring path = self;
    return path.substr(0, path.rfind(L'\\') + 1);
}

// The worker thread of the wizard, on a program without a payload: the sequence fails
// at its first step, and the flags tell the waiting side so.
TEST(InstallThread, ReportsAFailedSequenceThroughTheFlags) {
    CInstallState state(nullptr);
    ScopedHandle thread(reinterpret_cast<HANDLE>(_beginthreadex(nullptr, 0, InstallThread, &state, 0, nullptr)));
    ASSERT_TRUE(thread.valid());
    // The one-minute limit makes a hung worker fail the test instead of blocking it.
    ASSERT_EQ(WAIT_OBJECT_0, WaitForSingleObject(thread.get(), 60000));
    DWORD exitCode = 1;
    GetExitCodeThread(thread.get(), &exitCode);
    // The thread ends with 0 even though the sequence failed; the outcome goes only through
    // m_bDone and m_bFailed.
    EXPECT_EQ(0u, exitCode);
    EXPECT_TRUE(state.m_bDone.load(std::memory_order_acquire));
    EXPECT_TRUE(state.m_bFailed.load(std::memory_order_acquire));
    // A failed sequence records no startup path, so there is nothing to launch afterwards.
    EXPECT_TRUE(state.m_strStartUpPath.empty());

    // A null argument also ends with 0.
    EXPECT_EQ(0u, InstallThread(nullptr));
}

// The launch at the end of the wizard starts the launcher and does not wait for it.
TEST(LaunchProduct, StartsTheLauncher) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring launcher = std::wstring(temp) + L"launch_test.exe";
    const std::wstring marker = launcher + L".ran";
    // Removing a marker left by an earlier run means only this launch can create it.
    DeleteFileW(marker.c_str());
    ASSERT_TRUE(CopyFileW((TestProgramFolder() + L"install_helper.exe").c_str(), launcher.c_str(), FALSE));

    CInstallState state(nullptr);
    state.m_strStartUpPath = launcher;
    state.LaunchProduct();
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str())) << "waited for the launcher";
    // This polls for up to 300 × 100 ms, 30 seconds, for the launcher to finish.
    for (int i = 0; i < 300 && GetFileAttributesW(marker.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(marker.c_str())) << "the launcher did not run";
    DeleteFileW(marker.c_str());
}

// The client platform: the registered protocol path, or the per-user start.exe.
class ClientPlatform : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t appData[MAX_PATH] = {};
        ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE));
        m_clientFolder = std::wstring(appData) + L"\\Vantrel Apps\\Client";
        m_startExe = m_clientFolder + L"\\start.exe";
        Clean();
    }
    void TearDown() override { Clean(); }
    // Removing start.exe and HKEY_CLASSES_ROOT\Apps before and after each test makes every test
    // start with no client at all.
    void Clean() {
        DeleteFileW(m_startExe.c_str());
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Apps");
    }
    static void Register(const std::wstring& path, DWORD type = REG_SZ) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Apps", 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        // The size counts the terminator: a path of n characters stores (n + 1) × 2 bytes.
        RegSetValueExW(key, L"URL Protocol", 0, type, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    std::wstring m_clientFolder, m_startExe;
};

TEST_F(ClientPlatform, PresentWhenTheRegisteredPathExists) {
    // This first check runs with neither the key nor start.exe. After it, a registered path that
    // does not exist must still not count.
    EXPECT_FALSE(IsClientInstalled());
    Register(L"C:\\no\\such\\client.exe");
    EXPECT_FALSE(IsClientInstalled());
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    Register(windows);  // a folder counts as well
    EXPECT_TRUE(IsClientInstalled());
}

// The value is read into 256 bytes: 127 characters and the terminator fit.
TEST_F(ClientPlatform, ARegisteredPathOf127CharactersIsRead) {
    wchar_t temp[MAX_PATH] = {};
    ASSERT_NE(0u, GetTempPathW(MAX_PATH, temp));
    std::wstring path = std::wstring(temp) + L"client_";
    ASSERT_LT(path.size(), 127u);
    // Padding makes the path exactly 127 characters, and (127 + 1) × 2 = 256 bytes, the whole
    // buffer.
    path.append(127 - path.size(), L'x');
    // A folder left by an earlier run is reused.
    ASSERT_TRUE(CreateDirectoryW(path.c_str(), nullptr) || GetLastError() == ERROR_ALREADY_EXISTS);
    Register(path);
    EXPECT_TRUE(IsClientInstalled());
    RemoveDirectoryW(path.c_str());
}

TEST_F(ClientPlatform, ARegisteredPathWithVariablesIsExpanded) {
    // %SystemRoot% expands to the Windows folder, which exists; the second value expands to a file
    // that does not.
    Register(L"%SystemRoot%", REG_EXPAND_SZ);
    EXPECT_TRUE(IsClientInstalled());
    Register(L"%SystemRoot%\\no such client.exe", REG_EXPAND_SZ);
    EXPECT_FALSE(IsClientInstalled());
}

// With setup.exe's own packages as the resource source, an unknown temporary folder
// must stop the install before anything is written through a relative name into the
// current folder.
class UnknownTemporaryFolder : public ::testing::Test {
protected:
    void SetUp() override {
        const char* bin = getenv("KESTRANE_BINARY_DIR");
        ASSERT_NE(nullptr, bin);
        // KESTRANE_BINARY_DIR is a host path with forward slashes. Wine's Z: drive shows the
        // host's root, so "Z:" plus the path with backslashes reaches the build's setup.exe.
        const std::wstring setup = L"Z:" + Wide(bin) + L"\\bin\\setup.exe";
        m_setup = LoadLibraryExW(setup.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
        ASSERT_NE(nullptr, m_setup) << "cannot read setup.exe's resources";
        wchar_t temp[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, temp);
        m_scratch = std::wstring(temp) + L"unknown_temp_scratch";
        CreateDirectoryW(m_scratch.c_str(), nullptr);
        // Files left by an earlier run are removed, so InScratch sees only what this test writes.
        for (const wchar_t* name : {L"~temp.install.data.zip", L"~dotnet2.0.exe"})
            DeleteFileW((m_scratch + L"\\" + name).c_str());
        GetCurrentDirectoryW(MAX_PATH, m_previous);
        // With the scratch folder as the current folder, anything written through a relative name
        // lands where InScratch looks.
        ASSERT_TRUE(SetCurrentDirectoryW(m_scratch.c_str()));
    }
    void TearDown() override {
        SetCurrentDirectoryW(m_previous);
        if (m_setup) FreeLibrary(m_setup);
    }
    // Each byte is widened on its own, so only ASCII paths come through unchanged; '/' becomes
    // '\\'.
    static std::wstring Wide(const char* text) {
        std::wstring wide;
        for (; *text; ++text) wide += *text == '/' ? L'\\' : static_cast<wchar_t>(*text);
        return wide;
    }
    bool InScratch(const wchar_t* name) const {
        return GetFileAttributesW((m_scratch + L"\\" + name).c_str()) != INVALID_FILE_ATTRIBUTES;
    }
    HMODULE m_setup = nullptr;
    std::wstring m_scratch;
    wchar_t m_previous[MAX_PATH] = {};
};

TEST_F(UnknownTemporaryFolder, StopsTheInstall) {
    // The resource module is set per thread, so setup's packages are the source only for calls
    // made on this thread.
    ScopedResourceHandle packages(m_setup);
    CInstallState state(nullptr);
    // An empty temporary folder stands for one that could not be found.
    state.m_strTempDir.clear();
    EXPECT_FALSE(state.RunSilentInstall());
    EXPECT_TRUE(state.m_bFailed.load(std::memory_order_acquire));
    EXPECT_FALSE(InScratch(L"~temp.install.data.zip"));
}

TEST_F(UnknownTemporaryFolder, TheRuntimeIsReportedNotWrittenHere) {
    ScopedResourceHandle packages(m_setup);
    std::vector<std::wstring> reports;
    // The empty string passed as the folder is the unknown temporary folder. One report is
    // expected, and no runtime installer in the current folder.
    InstallDotNet20(L"", [&](const std::wstring& text) { reports.push_back(text); });
    EXPECT_EQ(1u, reports.size());
    EXPECT_FALSE(InScratch(L"~dotnet2.0.exe"));
}

// The licence package is written and deleted again: through a relative name that would
// destroy a user's file of that name in the current folder.
TEST_F(UnknownTemporaryFolder, TheLicencePackageIsNotWrittenHere) {
    ScopedResourceHandle packages(m_setup);
    const std::wstring users = m_scratch + L"\\~temp.install.conf";
    const char kContent[] = "a user's own file";
    HANDLE file = CreateFileW(users.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    DWORD written = 0;
    // sizeof kContent includes the terminating zero, so the file holds a C string that
    // EXPECT_STREQ can compare after the read.
    WriteFile(file, kContent, sizeof kContent, &written, nullptr);
    CloseHandle(file);

    CInstallState state(nullptr);
    state.m_strTempDir.clear();
    EXPECT_FALSE(state.LoadInstallConf());
    char read[64] = {};
    file = CreateFileW(users.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file) << "the user's file is gone";
    ReadFile(file, read, sizeof read, &written, nullptr);
    CloseHandle(file);
    EXPECT_STREQ(kContent, read);
    DeleteFileW(users.c_str());
}

// An install folder that code page 936 cannot express would be emptied through its
// wide name and filled through a look-alike narrow one ("a" for "â"): the install
// stops before either is touched.
TEST_F(UnknownTemporaryFolder, AnInstallFolderOutsideTheCodePageIsTouchedNowhere) {
    ScopedResourceHandle packages(m_setup);
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring wide = std::wstring(temp) + L"inst\u00e2ll\\", lookAlike = std::wstring(temp) + L"install\\";
    for (const std::wstring& folder : {wide, lookAlike}) {
        CreateDirectoryW(folder.c_str(), nullptr);
        HANDLE file = CreateFileW((folder + L"keep.txt").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
        ASSERT_NE(INVALID_HANDLE_VALUE, file);
        CloseHandle(file);
    }
    ASSERT_TRUE(SetCurrentDirectoryW(m_previous));
    CInstallState state(nullptr);
    state.m_strInstallDir = wide;
    EXPECT_FALSE(state.RunSilentInstall());
    EXPECT_TRUE(state.m_bFailed.load(std::memory_order_acquire));
    for (const std::wstring& folder : {wide, lookAlike}) {
        EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"keep.txt").c_str()));
        // StartUp.exe missing from both folders shows the sequence installed into neither.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((folder + L"StartUp.exe").c_str()));
        DeleteFileW((folder + L"keep.txt").c_str());
        RemoveDirectoryW(folder.c_str());
    }
}

TEST_F(ClientPlatform, PresentWhenTheUsersStartProgramExists) {
    // start.exe alone, with no registered key, is enough; the file is empty, so only its presence
    // counts.
    SHCreateDirectoryExW(nullptr, m_clientFolder.c_str(), nullptr);
    HANDLE file = CreateFileW(m_startExe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    EXPECT_TRUE(IsClientInstalled());
}

}  // namespace

// Last in this program: the restriction holds for the rest of the process.
// A library beside the program, as in a download folder, stops being found by name.
TEST(LibrarySearch, ALibraryBesideTheProgramIsNoLongerFoundByName) {
    const char* bin = getenv("KESTRANE_BINARY_DIR");
    ASSERT_NE(nullptr, bin);
    std::wstring lockwren = L"Z:";
    // This is the same conversion as Wide: the host path seen through Wine's Z: drive.
    for (const char* c = bin; *c; ++c) lockwren += *c == '/' ? L'\\' : static_cast<wchar_t>(*c);
    lockwren += L"\\bin\\Lockwren.dll";
    const std::wstring planted = TestProgramFolder() + L"kestrane_planted.dll";
    ASSERT_TRUE(CopyFileW(lockwren.c_str(), planted.c_str(), FALSE));

    // Before the restriction, the program's own folder is in the default search order, so the copy
    // is found by its bare name.
    HMODULE before = LoadLibraryW(L"kestrane_planted.dll");
    ASSERT_NE(nullptr, before) << "the program's folder is searched by default";
    FreeLibrary(before);

    RestrictLibrarySearch();
    HMODULE after = LoadLibraryW(L"kestrane_planted.dll");
    EXPECT_EQ(nullptr, after);
    if (after) FreeLibrary(after);
    // version.dll is a system library, so it must still load by name after the restriction.
    EXPECT_NE(nullptr, LoadLibraryW(L"version.dll")) << "system libraries are still found";
    DeleteFileW(planted.c_str());
}
