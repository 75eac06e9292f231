// The install state: its defaults, the folders its constructor derives, and the
// licence package read from a resource module (copies of this program with a package
// written in by UpdateResource, under code page 936).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "winutil/FileUtil.h"
#include "winutil/Product.h"
#include "engine/ResourceFile.h"
#include "winutil/SessionUser.h"
#include "winutil/StringConv.h"
#include "engine/InstallState.h"
#include "framework/Module.h"

namespace {

// A copy of this program carrying `bytes` as resource type/id (none when empty),
// loaded as a data file so that its resources can be found.
class ResourceModule {
public:
    // Copies this test program to modules\<name>.exe, writes `bytes` into the copy as a
    // language-neutral resource of the given type and id, and loads the copy as a data file. Any
    // failed step leaves the handle null, which each test checks first.
    ResourceModule(const std::string& name, const std::string& bytes, WORD id = IDR_INSTALLCONF,
                   const wchar_t* type = L"INSTALLCONF")
        : m_module(nullptr) {
        const std::string folder = WorkFolder() + "\\modules";
        // The result is ignored because the folder already exists after the first module.
        CreateDirectoryA(folder.c_str(), nullptr);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring copy = Wide(folder + "\\" + name + ".exe");
        // FALSE lets the copy overwrite one left by an earlier case or run.
        if (!CopyFileW(self, copy.c_str(), FALSE)) return;
        // Empty bytes give a copy without the resource, for the missing-resource case.
        if (!bytes.empty()) {
            HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
            if (!update) return;
            UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                            const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
            // FALSE commits the update; the copy is loaded only after this.
            if (!EndUpdateResourceW(update, FALSE)) return;
        }
        // Loaded as a data file, the copy is mapped for resource lookup only and none of its code
        // runs.
        m_module = LoadLibraryExW(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule() {
        // The handle is null when construction failed, so it is freed only when set.
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

std::string TempConfPath(const CInstallState& state) {
    // The path of the temporary package file the state writes, as a narrow path for the byte
    // helpers.
    return std::string(WideToAnsi((state.m_strTempDir + L"~temp.install.conf").c_str()).get());
}

TEST(SubstituteUserFolder, ReplacesTheThirdComponent) {
    const struct {
        const wchar_t* path;
        const wchar_t* name;
        const wchar_t* result;
    } cases[] = {
        {L"C:\\Users\\A\\AppData\\Roaming", L"U", L"C:\\Users\\U\\AppData\\Roaming"},
        {L"C:\\Documents and Settings\\A\\Application Data", L"U",
         L"C:\\Documents and Settings\\U\\Application Data"},
        {L"C:\\Users\\A.DOMAIN\\AppData\\Roaming", L"A", L"C:\\Users\\A\\AppData\\Roaming"},
        {L"C:\\Users\\A\\", L"用户", L"C:\\Users\\用户\\"},
        {L"C:\\Users\\A", L"U", L"C:\\Users\\A"},  // fewer than three separators
        {L"C:\\Users", L"U", L"C:\\Users"},
        {L"C:", L"U", L"C:"},
        {L"", L"U", L""},
        {L"C:\\Users\\A\\AppData\\Roaming", L"", L"C:\\Users\\A\\AppData\\Roaming"},  // name unreadable
    };
    // The third component is the text between the second and third separators, so
    // C:\Users\A.DOMAIN\AppData becomes C:\Users\A\AppData. A path with fewer than three
    // separators, or an empty name, comes back unchanged.
    for (const auto& c : cases) EXPECT_EQ(c.result, SubstituteUserFolder(c.path, c.name)) << c.path;
}

// wtsapi32 is loaded for the query alone and given back after it.
TEST(SessionUser, ReadsTheNameAndFreesTheLibrary) {
    // The library must not be loaded yet, or the checks below prove nothing.
    ASSERT_EQ(nullptr, GetModuleHandleW(L"wtsapi32.dll")) << "an earlier query left it loaded";
    // Two rounds show that loading and releasing also work on a repeated query.
    for (int i = 0; i < 2; ++i) {
        // The name starts as "stale" to catch a call that leaves it untouched.
        std::wstring name = L"stale";
        EXPECT_TRUE(GetSessionUserName(name));
        EXPECT_NE(L"stale", name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(nullptr, GetModuleHandleW(L"wtsapi32.dll"));
    }
}

// The substitution serves a setup run under another account; the session's own user
// gets the folder as the system reports it, even under a renamed or redirected profile.
TEST(UserDataFolder, SubstitutesOnlyForAnotherAccount) {
    struct Case {
        const wchar_t *appData, *sessionUser, *account, *result;
    };
    const Case cases[] = {
        {L"D:\\Profiles\\Data\\AppData\\Roaming", L"wang", L"wang", L"D:\\Profiles\\Data\\AppData\\Roaming"},
        {L"C:\\Users\\wang.CORP\\AppData\\Roaming", L"Wang", L"wang", L"C:\\Users\\wang.CORP\\AppData\\Roaming"},
        {L"C:\\Users\\admin\\AppData\\Roaming", L"wang", L"admin", L"C:\\Users\\wang\\AppData\\Roaming"},
        {L"C:\\Users\\admin\\AppData\\Roaming", L"", L"admin", L"C:\\Users\\admin\\AppData\\Roaming"},
        {L"C:\\Users\\admin\\AppData\\Roaming", L"wang", L"", L"C:\\Users\\wang\\AppData\\Roaming"},
    };
    // Names compare without case, so "Wang" and "wang" count as the same account and the reported
    // folder is kept. An empty session user also keeps it, while an empty account leads to
    // substitution.
    for (const Case& c : cases)
        EXPECT_EQ(c.result, UserDataFolder(c.appData, c.sessionUser, c.account)) << c.appData << " " << c.sessionUser;
}

// Points this user's application-data folder elsewhere for one test (the shell reads
// the registry on every call) and puts it back afterwards.
class AppDataRedirect : public ::testing::Test {
protected:
    // The per-user key that holds the AppData folder, written as REG_EXPAND_SZ by default.
    static constexpr const wchar_t* kKey = L"Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\User Shell Folders";
    void SetUp() override {
        // The original value and type are saved before a test changes them.
        m_hadValue = Read(m_saved, m_savedType);
        GetCurrentDirectoryW(MAX_PATH, m_previous);
    }
    void TearDown() override {
        // The current folder is restored too, because one test moves it.
        SetCurrentDirectoryW(m_previous);
        // Only a value that existed is written back.
        if (m_hadValue) Write(m_saved, m_savedType);
    }
    static bool Read(std::wstring& value, DWORD& type) {
        wchar_t data[1024] = {};
        // The size is one wide character less than the buffer, so the zero-filled last character
        // always ends the string.
        DWORD size = sizeof data - sizeof(wchar_t);
        HKEY key = nullptr;
        if (RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_READ, &key) != ERROR_SUCCESS) return false;
        const bool read = RegQueryValueExW(key, L"AppData", nullptr, &type, reinterpret_cast<BYTE*>(data), &size) ==
                          ERROR_SUCCESS;
        RegCloseKey(key);
        // On failure `value` gets whatever was read, possibly nothing; only the return value
        // tells.
        value = data;
        return read;
    }
    static void Write(const std::wstring& value, DWORD type = REG_EXPAND_SZ) {
        HKEY key = nullptr;
        // An ASSERT in this helper returns only from Write.
        ASSERT_EQ(ERROR_SUCCESS, RegOpenKeyExW(HKEY_CURRENT_USER, kKey, 0, KEY_WRITE, &key));
        RegSetValueExW(key, L"AppData", 0, type, reinterpret_cast<const BYTE*>(value.c_str()),
                       static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(key);
    }
    bool m_hadValue = false;
    std::wstring m_saved;
    DWORD m_savedType = REG_EXPAND_SZ;
    wchar_t m_previous[MAX_PATH] = {};
};

TEST_F(AppDataRedirect, ARedirectedProfileIsUsedAsReported) {
    // Restoring depends on a saved value, so the test requires one.
    ASSERT_TRUE(m_hadValue);
    const std::wstring redirected = L"C:\\Profiles\\Data\\AppData\\Roaming";
    ASSERT_TRUE(CreateDirectoryPath(redirected.c_str()));  // the shell names existing folders only
    Write(redirected);
    CInstallState state;
    // The install folder sits below the redirected folder as reported, with no user name
    // substituted.
    EXPECT_EQ(redirected + L"\\Ostrevo\\Kestrane\\", state.m_strInstallDir);
    EXPECT_NE(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(state.m_strInstallDir.c_str()));
    std::wstring user;
    GetSessionUserName(user);
    // Substitution would have named C:\Profiles\<user>, so no such folder may appear.
    EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW((L"C:\\Profiles\\" + user).c_str()))
        << "a folder that belongs to nobody";
    DeleteDirectory(L"C:\\Profiles", true);
}

// No usable application-data folder: no install folder, nothing created anywhere (not
// below the current folder, not at its drive's root), and the install fails at once.
TEST_F(AppDataRedirect, AnUnusableApplicationDataFolderIsAnUnknownInstallFolder) {
    ASSERT_TRUE(m_hadValue);
    // The scratch folder becomes the current folder, so any relative or rooted result would land
    // in it or at its drive's root.
    const std::string scratch = WorkFolder() + "\\appdata_cwd";
    ASSERT_TRUE(CreateDirectoryPath(scratch.c_str()));
    // The shell names existing folders only: this one exists, but only relative to here.
    ASSERT_TRUE(CreateDirectoryPath((scratch + "\\relative").c_str()));
    ASSERT_TRUE(SetCurrentDirectoryA(scratch.c_str()));
    // The values are: empty, relative, rooted without a drive, and a path with a character code
    // page 936 cannot express.
    const wchar_t* const values[] = {L"", L"relative", L"\\rooted", L"C:\\Profiles\\\u00e2\\Roaming"};
    for (const wchar_t* value : values) {
        Write(value);
        // The folder starts as "stale" to show that a failed lookup clears it.
        std::wstring folder = L"stale";
        EXPECT_FALSE(GetInstallFolder(folder)) << value;
        EXPECT_TRUE(folder.empty());
        CInstallState state;
        EXPECT_TRUE(state.m_strInstallDir.empty()) << value;
        // Without an install folder the silent install fails at once and sets the failure flag.
        EXPECT_FALSE(state.RunSilentInstall());
        EXPECT_TRUE(state.m_bFailed.load());
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((scratch + "\\relative\\Ostrevo").c_str())) << value;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((scratch + "\\Ostrevo").c_str())) << value;
        // substr(0, 2) is the drive letter and colon, so this path names the drive's root.
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesA((scratch.substr(0, 2) + "\\Ostrevo").c_str()))
            << value;
        EXPECT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(L"C:\\Profiles")) << value;
    }
}

TEST(InstallState, ConstructorSetsDefaultsAndCreatesTheInstallFolder) {
    std::wstring user;
    ASSERT_TRUE(GetSessionUserName(user));
    wchar_t account[256];
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(account, &size));
    // GetSessionUserName and GetUserNameW must agree, so the session user is this account and no
    // substitution applies below.
    EXPECT_EQ(account, user) << "Wine's session user is the Unix user";

    char appData[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    // The session's own user: the application-data folder as the system reports it.
    const std::wstring installDir = Wide(appData) + L"\\Ostrevo\\Kestrane\\";
    // RemoveDirectoryW removes only empty folders, so leftovers with contents make the next
    // assertion fail instead of being wiped.
    RemoveDirectoryW(installDir.c_str());
    RemoveDirectoryW((Wide(appData) + L"\\Ostrevo").c_str());
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(installDir.c_str())) << "left from another test";

    CInstallState state;
    EXPECT_EQ(user, state.m_strUserName);
    EXPECT_EQ(L"Kestrane", state.m_strProductName);
    EXPECT_EQ(installDir, state.m_strInstallDir);
    const DWORD attributes = GetFileAttributesW(installDir.c_str());
    ASSERT_NE(INVALID_FILE_ATTRIBUTES, attributes);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_DOUBLE_EQ(100.2, state.m_dRequiredMB);
    EXPECT_EQ(L"Kestrane-安装向导", state.m_strTitle);
    char temp[MAX_PATH];
    GetTempPathA(MAX_PATH, temp);
    // The temp folder from GetTempPathA, widened; it ends in a backslash.
    EXPECT_EQ(Wide(temp), state.m_strTempDir);
    EXPECT_EQ(L'\\', state.m_strTempDir.back());
    EXPECT_EQ(0, state.m_nProgress.load());
    EXPECT_FALSE(state.m_bDone.load());
    EXPECT_FALSE(state.m_bFailed.load());
    EXPECT_TRUE(state.m_strStartUpPath.empty());
    EXPECT_TRUE(state.m_strAgreementText.empty());
    EXPECT_FALSE(state.m_bSilent);
    EXPECT_EQ(nullptr, state.m_hWnd) << "the window is made only by the wizard";

    CInstallState again;  // an existing folder is fine
    EXPECT_EQ(installDir, again.m_strInstallDir);
}

TEST(ExtractResourceToFile, WritesTheResourceBytes) {
    // The explicit length of 15 keeps the embedded null, and the 5000 'z' bring the resource to
    // 5015 bytes.
    const std::string bytes = std::string("payload\0bytes\r\n", 15) + std::string(5000, 'z');
    ResourceModule module("extract", bytes, IDR_INSTALLDATA, L"INSTALLDATA");
    ASSERT_NE(nullptr, module.get());
    ScopedResourceHandle use(module.get());
    const std::string folder = WorkFolder() + "\\extract";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\\xcb\xb5\xc3\xf7.zip";
    // The file holds 20000 bytes first, so the 5015-byte result matches only if the file is
    // truncated.
    WriteBytes(path, std::string(20000, 'o'));  // a longer file of the same name is replaced
    EXPECT_TRUE(ExtractResourceToFile(path.c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE));
    EXPECT_EQ(bytes, ReadBytes(path));

    const std::string other = folder + "\\other.bin";
    // Neither a missing id nor the right id under another type produces a file.
    EXPECT_FALSE(ExtractResourceToFile(other.c_str(), IDR_RUNTIME, RUNTIME_TYPE));
    EXPECT_FALSE(ExtractResourceToFile(other.c_str(), IDR_INSTALLDATA, INSTALLCONF_TYPE));
    EXPECT_FALSE(PathExists(other));
    // The target folder is not created on demand.
    EXPECT_FALSE(ExtractResourceToFile((folder + "\\missing\\x.zip").c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE));
}

// The package XML from the work folder's packages folder, read as raw bytes.
std::string Package(const std::string& name) { return ReadBytes(WorkFolder() + "\\packages\\" + name + ".xml"); }

TEST(LoadInstallConf, BuildsTheAgreementText) {
    const struct {
        const char* package;
        double requiredMB;
        const wchar_t* text;
    } cases[] = {
        {"full", 74.65,
         L"\t\t\t\tKestrane 软件许可协议"
         L"\n第一段： 请仔细阅读。"
         L"\n"
         L"\n    甲方 <Ostrevo> & 乙方 \"用户\" A'"
         L"\n    第二条"
         L"\n    "
         L"\n"
         L"\n末行"},
        {"title_only", 1.0, L"\t\t\t\t标题"},
        {"size_abc", 0.0, L"\t\t\t\tT"},
        {"size_prefix", 12.5, L"\t\t\t\tT"},
        {"size_missing", 100.2, L"\t\t\t\tT\n    S"},  // the default stands
    };
    // Each package goes into its own module copy, named after the package and loaded before the
    // state is built.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        const std::string bytes = Package(c.package);
        ASSERT_FALSE(bytes.empty());
        ResourceModule module(c.package, bytes);
        ASSERT_NE(nullptr, module.get());
        ScopedResourceHandle use(module.get());
        CInstallState state;
        EXPECT_TRUE(state.LoadInstallConf());
        // The expected values fix how each package's size is read; size_missing keeps the
        // constructor's 100.2.
        EXPECT_DOUBLE_EQ(c.requiredMB, state.m_dRequiredMB);
        // The title follows four tabs, each later line begins with "\n", and indented lines keep
        // their indent.
        EXPECT_EQ(c.text, state.m_strAgreementText);
        // The temporary package file is gone once loading succeeds.
        EXPECT_FALSE(PathExists(TempConfPath(state)));
    }
}

TEST(LoadInstallConf, RejectsUnusablePackagesAndLeavesNoFile) {
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"missing resource", ""},
        {"malformed", Package("malformed")},
        {"no_agreement", Package("no_agreement")},
        {"no_title", Package("no_title")},
        {"other_root", Package("other_root")},
        {"not xml", "\x89PNG not a package"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The empty-bytes case makes a module copy without any package resource.
        ResourceModule module(std::string("reject ") + c.name, c.bytes);
        ASSERT_NE(nullptr, module.get());
        ScopedResourceHandle use(module.get());
        CInstallState state;
        const std::string earlier = "an earlier run's file";
        // A file from an earlier run sits where the package would be written.
        WriteBytes(TempConfPath(state), earlier);
        EXPECT_FALSE(state.LoadInstallConf());
        // A rejected package leaves the defaults untouched.
        EXPECT_DOUBLE_EQ(100.2, state.m_dRequiredMB);
        EXPECT_TRUE(state.m_strAgreementText.empty());
        if (c.bytes.empty()) {
            // Never written: what was there stays as it was.
            EXPECT_EQ(earlier, ReadBytes(TempConfPath(state)));
            // The stale file is removed so it does not outlast the test.
            DeleteFileA(TempConfPath(state).c_str());
        } else {
            // In every other case the stale file is gone afterwards.
            EXPECT_FALSE(PathExists(TempConfPath(state)));
        }
    }
}

}  // namespace
