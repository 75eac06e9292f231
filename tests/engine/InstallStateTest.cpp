// The install state: its defaults, the folders its constructor derives, and the
// licence package read from a resource module (copies of this program with a package
// written in by UpdateResource, under code page 936).
#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

#include "TestFiles.h"
#include "winutil/FileUtil.h"
#include "engine/ResourceFile.h"
#include "winutil/SessionUser.h"
#include "winutil/StringConv.h"
#include "engine/TarnwickInstallerDlg.h"
#include "framework/Module.h"

namespace {

// A copy of this program carrying `bytes` as resource type/id (none when empty),
// loaded as a data file so that its resources can be found.
class ResourceModule {
public:
    ResourceModule(const std::string& name, const std::string& bytes, WORD id = IDR_INSTALLCONF,
                   const wchar_t* type = L"INSTALLCONF")
        : m_module(nullptr) {
        const std::string folder = WorkFolder() + "\\modules";
        CreateDirectoryA(folder.c_str(), nullptr);
        wchar_t self[MAX_PATH];
        GetModuleFileNameW(nullptr, self, MAX_PATH);
        const std::wstring copy = Wide(folder + "\\" + name + ".exe");
        if (!CopyFileW(self, copy.c_str(), FALSE)) return;
        if (!bytes.empty()) {
            HANDLE update = BeginUpdateResourceW(copy.c_str(), FALSE);
            if (!update) return;
            UpdateResourceW(update, type, MAKEINTRESOURCEW(id), MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL),
                            const_cast<char*>(bytes.data()), static_cast<DWORD>(bytes.size()));
            if (!EndUpdateResourceW(update, FALSE)) return;
        }
        m_module = LoadLibraryExW(copy.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~ResourceModule() {
        if (m_module) FreeLibrary(m_module);
    }
    HMODULE get() const { return m_module; }

private:
    HMODULE m_module;
};

std::string TempConfPath(const CTarnwickInstallerDlg& state) {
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
    for (const auto& c : cases) EXPECT_EQ(c.result, SubstituteUserFolder(c.path, c.name)) << c.path;
}

// wtsapi32 is loaded for the query alone and given back after it.
TEST(SessionUser, ReadsTheNameAndFreesTheLibrary) {
    ASSERT_EQ(nullptr, GetModuleHandleW(L"wtsapi32.dll")) << "an earlier query left it loaded";
    for (int i = 0; i < 2; ++i) {
        std::wstring name = L"stale";
        EXPECT_TRUE(GetSessionUserName(name));
        EXPECT_NE(L"stale", name);
        EXPECT_FALSE(name.empty());
        EXPECT_EQ(nullptr, GetModuleHandleW(L"wtsapi32.dll"));
    }
}

TEST(InstallState, ConstructorSetsDefaultsAndCreatesTheInstallFolder) {
    std::wstring user;
    ASSERT_TRUE(GetSessionUserName(user));
    wchar_t account[256];
    DWORD size = 256;
    ASSERT_TRUE(GetUserNameW(account, &size));
    EXPECT_EQ(account, user) << "Wine's session user is the Unix user";

    char appData[MAX_PATH];
    ASSERT_TRUE(SHGetSpecialFolderPathA(nullptr, appData, CSIDL_APPDATA, FALSE));
    const std::wstring installDir = SubstituteUserFolder(Wide(appData), user) + L"\\Ostrevo\\Kestrane\\";
    RemoveDirectoryW(installDir.c_str());
    RemoveDirectoryW((SubstituteUserFolder(Wide(appData), user) + L"\\Ostrevo").c_str());
    ASSERT_EQ(INVALID_FILE_ATTRIBUTES, GetFileAttributesW(installDir.c_str())) << "left from another test";

    CTarnwickInstallerDlg state;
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
    EXPECT_EQ(Wide(temp), state.m_strTempDir);
    EXPECT_EQ(L'\\', state.m_strTempDir.back());
    EXPECT_EQ(0, state.m_nProgress.load());
    EXPECT_FALSE(state.m_bDone.load());
    EXPECT_FALSE(state.m_bFailed.load());
    EXPECT_TRUE(state.m_strStartUpPath.empty());
    EXPECT_TRUE(state.m_strAgreementText.empty());
    EXPECT_FALSE(state.m_bSilent);
    EXPECT_EQ(nullptr, state.m_hWnd) << "the window is made only by the wizard";

    CTarnwickInstallerDlg again;  // an existing folder is fine
    EXPECT_EQ(installDir, again.m_strInstallDir);
}

TEST(ExtractResourceToFile, WritesTheResourceBytes) {
    const std::string bytes = std::string("payload\0bytes\r\n", 15) + std::string(5000, 'z');
    ResourceModule module("extract", bytes, IDR_INSTALLDATA, L"INSTALLDATA");
    ASSERT_NE(nullptr, module.get());
    ScopedResourceHandle use(module.get());
    const std::string folder = WorkFolder() + "\\extract";
    CreateDirectoryA(folder.c_str(), nullptr);
    const std::string path = folder + "\\\xcb\xb5\xc3\xf7.zip";
    WriteBytes(path, std::string(20000, 'o'));  // a longer file of the same name is replaced
    EXPECT_TRUE(ExtractResourceToFile(path.c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE));
    EXPECT_EQ(bytes, ReadBytes(path));

    const std::string other = folder + "\\other.bin";
    EXPECT_FALSE(ExtractResourceToFile(other.c_str(), IDR_RUNTIME, RUNTIME_TYPE));
    EXPECT_FALSE(ExtractResourceToFile(other.c_str(), IDR_INSTALLDATA, INSTALLCONF_TYPE));
    EXPECT_FALSE(PathExists(other));
    EXPECT_FALSE(ExtractResourceToFile((folder + "\\missing\\x.zip").c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE));
}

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
    for (const auto& c : cases) {
        SCOPED_TRACE(c.package);
        const std::string bytes = Package(c.package);
        ASSERT_FALSE(bytes.empty());
        ResourceModule module(c.package, bytes);
        ASSERT_NE(nullptr, module.get());
        ScopedResourceHandle use(module.get());
        CTarnwickInstallerDlg state;
        EXPECT_TRUE(state.LoadInstallConf());
        EXPECT_DOUBLE_EQ(c.requiredMB, state.m_dRequiredMB);
        EXPECT_EQ(c.text, state.m_strAgreementText);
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
        ResourceModule module(std::string("reject ") + c.name, c.bytes);
        ASSERT_NE(nullptr, module.get());
        ScopedResourceHandle use(module.get());
        CTarnwickInstallerDlg state;
        const std::string earlier = "an earlier run's file";
        WriteBytes(TempConfPath(state), earlier);
        EXPECT_FALSE(state.LoadInstallConf());
        EXPECT_DOUBLE_EQ(100.2, state.m_dRequiredMB);
        EXPECT_TRUE(state.m_strAgreementText.empty());
        if (c.bytes.empty()) {
            // Never written: what was there stays as it was.
            EXPECT_EQ(earlier, ReadBytes(TempConfPath(state)));
            DeleteFileA(TempConfPath(state).c_str());
        } else {
            EXPECT_FALSE(PathExists(TempConfPath(state)));
        }
    }
}

}  // namespace
