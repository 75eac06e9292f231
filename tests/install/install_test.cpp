// Unit checks of the setup entry's switch and of the prerequisite probes. The whole
// install, with real setup.exe runs, is checked by install_test.sh around this program.
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "engine/CommandLine.h"
#include "engine/InstallSequence.h"
#include "engine/Runtime.h"

namespace {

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
    EXPECT_FALSE(HasSilentSwitch(nullptr));
}

const wchar_t kDotNetKey[] = L"Software\\Microsoft\\NET Framework Setup\\NDP\\v2.0.50727";

// Writes (or with a null data, removes) "Install" in one registry view, and leaves
// the key as it found it.
class DotNetKey : public ::testing::Test {
protected:
    void TearDown() override {
        for (REGSAM view : {KEY_WOW64_32KEY, KEY_WOW64_64KEY}) Remove(view);
    }
    static void Put(REGSAM view, DWORD type, const void* data, DWORD size) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_LOCAL_MACHINE, kDotNetKey, 0, nullptr, 0,
                                                 KEY_WRITE | view, nullptr, &key, nullptr));
        ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(key, L"Install", 0, type, static_cast<const BYTE*>(data), size));
        RegCloseKey(key);
    }
    static void Remove(REGSAM view) {
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kDotNetKey, 0, KEY_WRITE | view, &key) != ERROR_SUCCESS) return;
        RegDeleteValueW(key, L"Install");
        RegCloseKey(key);
    }
};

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
    Remove(KEY_WOW64_32KEY);
    EXPECT_FALSE(IsDotNet20Installed()) << "value missing";
}

TEST_F(DotNetKey, TheValueOfA64BitRuntimeDoesNotCount) {
    const DWORD one = 1;
    Put(KEY_WOW64_64KEY, REG_DWORD, &one, sizeof one);
    EXPECT_FALSE(IsDotNet20Installed());
}

TEST(ReadRegistryValue, FailsForAMissingKeyOrValueAndReadsAnExistingOne) {
    DWORD type = 0, data = 0, size = sizeof data;
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, L"Software\\Kestrane\\NoSuchKey", L"x", &type, &data, &size));
    size = sizeof data;
    EXPECT_FALSE(ReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"NoSuchValue", &type, &data, &size));

    wchar_t text[MAX_PATH] = {};
    size = sizeof text;
    ASSERT_TRUE(ReadRegistryValue(HKEY_CURRENT_USER, L"Environment", L"TEMP", &type, text, &size));
    EXPECT_TRUE(type == REG_SZ || type == REG_EXPAND_SZ);
    EXPECT_NE(nullptr, wcsstr(text, L"Temp"));
}

TEST(StartProgram, AMissingProgramIsAFailedStart) {
    EXPECT_FALSE(StartProgram(L"C:\\no\\such\\program.exe", true, INFINITE));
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
    void Clean() {
        DeleteFileW(m_startExe.c_str());
        RegDeleteKeyW(HKEY_CLASSES_ROOT, L"Apps");
    }
    static void Register(const std::wstring& path) {
        HKEY key = nullptr;
        ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CLASSES_ROOT, L"Apps", 0, nullptr, 0,
                                                 KEY_WRITE, nullptr, &key, nullptr));
        RegSetValueExW(key, L"URL Protocol", 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                       static_cast<DWORD>((path.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    std::wstring m_clientFolder, m_startExe;
};

TEST_F(ClientPlatform, PresentWhenTheRegisteredPathExists) {
    EXPECT_FALSE(IsClientInstalled());
    Register(L"C:\\no\\such\\client.exe");
    EXPECT_FALSE(IsClientInstalled());
    wchar_t windows[MAX_PATH] = {};
    GetWindowsDirectoryW(windows, MAX_PATH);
    Register(windows);  // a folder counts as well
    EXPECT_TRUE(IsClientInstalled());
}

TEST_F(ClientPlatform, PresentWhenTheUsersStartProgramExists) {
    SHCreateDirectoryExW(nullptr, m_clientFolder.c_str(), nullptr);
    HANDLE file = CreateFileW(m_startExe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    ASSERT_NE(INVALID_HANDLE_VALUE, file);
    CloseHandle(file);
    EXPECT_TRUE(IsClientInstalled());
}

}  // namespace
