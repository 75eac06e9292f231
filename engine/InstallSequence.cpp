#include "engine/InstallSequence.h"

#include <windows.h>
#include <shlobj.h>

#include <string>

#include "archive/Unzipper.h"
#include "engine/InstallCheck.h"
#include "winutil/FileUtil.h"
#include "engine/ResourceFile.h"
#include "engine/Runtime.h"
#include "engine/ShellLinks.h"
#include "winutil/ShellStart.h"
#include "winutil/StringConv.h"
#include "engine/InstallState.h"

namespace {

const wchar_t kClientInstallerName[] = L"VantrelCenter_Client.exe";

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Unpacks the whole archive into folder. A payload that is only partly there is a
// broken install, so any failure counts; the debugger output says where it stopped.
bool UnpackPayload(const std::string& archive, const std::string& folder) {
    Unzipper zip;
    if (!zip.OpenZip(archive.c_str())) {
        OutputDebugStringA(("***open " + archive + " failed").c_str());
        return false;
    }
    if (zip.ExtractAll(folder.c_str(), false)) {
        zip.CloseZip();
        return true;
    }
    // ExtractAll stops on the entry that failed, which is still the current one.
    UnzipEntryInfo info;
    if (zip.GetEntryCount() > 0 && zip.GetEntryInfo(info))
        OutputDebugStringA((std::string("***unpack ") + info.szName + " failed").c_str());
    else
        OutputDebugStringA(("***unpack " + archive + " failed: no entries").c_str());
    zip.CloseZip();
    return false;
}

// Several tries: the installer's process may hold its file a moment after it ended.
void DeleteWithRetries(const std::wstring& path) {
    for (int attempt = 0; attempt < 8; ++attempt) {
        if (!PathExists(path)) return;
        if (DeleteFileW(path.c_str())) return;
        Sleep(500);
    }
}

}  // namespace

bool IsClientInstalled() {
    // Classes\Apps is shared by 32- and 64-bit programs, so the default view is right.
    // 256 bytes are read; the extra character keeps a value stored without its
    // terminator terminated.
    wchar_t registered[128 + 1] = {};
    DWORD type = 0, size = sizeof registered - sizeof(wchar_t);
    if (ReadRegistryValue(HKEY_CLASSES_ROOT, L"Apps", L"URL Protocol", &type, registered, &size) &&
        (type == REG_SZ || type == REG_EXPAND_SZ) && registered[0]) {
        wchar_t expanded[MAX_PATH] = {};
        const DWORD length = type == REG_EXPAND_SZ
                                 ? ExpandEnvironmentStringsW(registered, expanded, MAX_PATH)
                                 : 0;
        const wchar_t* path = type == REG_SZ ? registered : expanded;
        if ((type == REG_SZ || (length > 0 && length <= MAX_PATH)) && PathExists(path)) return true;
    }

    wchar_t appData[MAX_PATH] = {};
    if (!SHGetSpecialFolderPathW(nullptr, appData, CSIDL_APPDATA, FALSE)) return false;
    return PathExists(std::wstring(appData) + L"\\Vantrel Apps\\Client\\start.exe");
}

void RunClientInstaller(const std::wstring& installDir) {
    const std::wstring installer = installDir + kClientInstallerName;
    // A second pass only matters when the first could not delete the file.
    for (int pass = 0; pass < 2; ++pass) {
        if (!PathExists(installer)) return;
        if (!IsClientInstalled()) {
            ScopedHandle process;
            // A start that fails is no reason to stop: no error box for anyone to answer.
            if (ShellStart(installer, L"open", L"-silent", SW_HIDE,
                           SEE_MASK_NOCLOSEPROCESS | SEE_MASK_FLAG_NO_UI, process) &&
                process.valid())
                WaitForSingleObject(process.get(), INFINITE);
        }
        DeleteWithRetries(installer);
    }
}

unsigned __stdcall InstallThread(void* installState) {
    if (installState) static_cast<CInstallState*>(installState)->RunInstall();
    return 0;
}

bool CInstallState::RunInstall() {
    // Lets the installing page show before the disk gets busy.
    Sleep(2000);
    return RunInstallSequence([this](const std::wstring& text) { ShowRuntimeFailure(text); });
}

bool CInstallState::RunSilentInstall() {
    return RunInstallSequence([](const std::wstring& text) { OutputDebugStringW(text.c_str()); });
}

bool CInstallState::RunInstallSequence(const FailureReport& runtimeFailure) {
    // Empty folders would make relative paths: the payload would land in, and unpack
    // into, whatever the current folder is.
    if (m_strTempDir.empty() || m_strInstallDir.empty()) {
        OutputDebugStringA("***temporary or install folder unknown");
        return Finish(false);
    }
    // The folder is emptied through its wide name and filled through its narrow one:
    // both must name the same folder before anything is touched.
    std::string narrowArchive, narrowInstallDir;
    if (!ToAnsiPath(m_strTempDir + L"~temp.install.data.zip", narrowArchive) ||
        !ToAnsiPath(m_strInstallDir, narrowInstallDir)) {
        OutputDebugStringA("***temporary or install folder outside the code page");
        return Finish(false);
    }
    if (!ExtractResourceToFile(narrowArchive.c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE))
        return Finish(false);

    // Emptying is what cannot be undone: a reinstall that is bound to fail must leave
    // the working install as it is.
    std::wstring cause;
    if (!CheckInstallCanSucceed(narrowArchive, m_strInstallDir, narrowInstallDir, cause)) {
        OutputDebugStringW(cause.c_str());
        return Finish(false);
    }
    DeleteDirectory(m_strInstallDir.c_str(), false);
    if (!UnpackPayload(narrowArchive, narrowInstallDir)) return Finish(false);

    m_strStartUpPath = m_strInstallDir + L"StartUp.exe";
    // Both failures below leave a product that cannot be reached or cannot run; the
    // remaining steps are still done.
    const bool linked = CreateShortcuts(m_strInstallDir + L"uninstall.exe", m_strStartUpPath);
    if (!linked) OutputDebugStringA("***no shortcuts in either scope");
    RunClientInstaller(m_strInstallDir);
    const bool runtime = InstallDotNet20(runtimeFailure);
    return Finish(linked && runtime);
}

bool CInstallState::Finish(bool succeeded) {
    m_bFailed.store(!succeeded, std::memory_order_release);
    m_bDone.store(true, std::memory_order_release);
    return succeeded;
}

bool CInstallState::CreateShortcuts(const std::wstring& uninstallerPath,
                                            const std::wstring& launcherPath) {
    return ::CreateShortcuts(m_strProductName, m_strInstallDir, uninstallerPath, launcherPath);
}

bool CInstallState::CreateShortcutsIn(const std::wstring& uninstallerPath,
                                              const std::wstring& launcherPath, bool allUsers) {
    return ::CreateShortcutsIn(m_strProductName, m_strInstallDir, uninstallerPath, launcherPath,
                               allUsers);
}

bool CInstallState::InstallDotNet20(const FailureReport& report) {
    return ::InstallDotNet20(m_strTempDir, report);
}

void CInstallState::ShowRuntimeFailure(const std::wstring& text) { OutputDebugStringW(text.c_str()); }

void CInstallState::LaunchProduct() { StartProgram(m_strStartUpPath, false, 0); }
