#include "engine/InstallSequence.h"

#include <windows.h>
#include <process.h>
#include <shlobj.h>

#include <functional>
#include <string>

#include "archive/Unzipper.h"
#include "engine/FolderExchange.h"
#include "engine/InstallCheck.h"
#include "framework/Handles.h"
#include "winutil/FileUtil.h"
#include "engine/ResourceFile.h"
#include "engine/Runtime.h"
#include "engine/SetupPlace.h"
#include "engine/ShellLinks.h"
#include "winutil/Product.h"
#include "winutil/ShellStart.h"
#include "winutil/StringConv.h"
#include "engine/InstallState.h"

namespace {

const wchar_t kClientInstallerName[] = L"VantrelCenter_Client.exe";

bool PathExists(const std::wstring& path) {
    return GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES;
}

// Unpacks the whole archive into folder, asking goOn before each entry. A payload that
// is only partly there is a broken install, so any failure counts; the debugger output
// says where it stopped.
bool UnpackPayload(const std::string& archive, const std::string& folder, const std::function<bool(int)>& goOn) {
    Unzipper zip;
    if (!zip.OpenZip(archive.c_str())) {
        OutputDebugStringA(("***open " + archive + " failed").c_str());
        return false;
    }
    if (zip.ExtractAll(folder.c_str(), false, goOn)) {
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

// The nearest folder of the path that exists: where the new folder's volume is asked
// about before the new folder itself exists.
std::wstring ExistingFolderOf(std::wstring path) {
    while (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        const size_t last = path.rfind(L'\\');
        if (last == std::wstring::npos || last < 3) return path.substr(0, 3);
        path.erase(last);
    }
    return path;
}

const DWORD kSilentReleaseWaitMs = 10000;
const DWORD kReleasePollMs = 250;

unsigned __stdcall RemoveOldInstallsThread(void* folders) {
    RemoveOldInstalls(*static_cast<const ExchangeFolders*>(folders));
    return 0;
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
    // The folder is replaced through its wide name and filled through its narrow one:
    // both must name the same folder before anything is touched.
    std::string narrowArchive, narrowInstallDir;
    if (!ToAnsiPath(m_strTempDir + L"~temp.install.data.zip", narrowArchive) ||
        !ToAnsiPath(m_strInstallDir, narrowInstallDir)) {
        OutputDebugStringA("***temporary or install folder outside the code page");
        return Finish(false);
    }
    // A junction or symbolic link in the folder's place would have setup replace, and
    // later the uninstaller empty, whatever it points to.
    if (InstallFolderIsLinked(m_strInstallDir)) {
        OutputDebugStringW((L"***" + m_strInstallDir + L" or a folder above it is a link").c_str());
        return Finish(false);
    }
    // A folder cannot be renamed while a program started from it runs: no exchange can
    // succeed, so nothing is touched and there is nothing to wait for.
    if (LiesInFolder(OwnProgramPath(), m_strInstallDir)) {
        OutputDebugStringW((L"***setup cannot replace the folder it runs from: " + m_strInstallDir).c_str());
        return Finish(false);
    }

    if (!EnterUnsafePart()) return false;
    bool linked = false, stopped = false;
    const bool replaced = ReplaceInstall(narrowArchive, linked, stopped);
    LeaveUnsafePart();
    if (stopped) return false;
    if (!replaced) return Finish(false);

    // A stop after the exchange leaves the new install with its shortcuts. Both failures
    // (no shortcuts, no runtime) leave a product that cannot be reached or cannot run;
    // the remaining steps are still done.
    if (StopRequested()) return false;
    RunClientInstaller(m_strInstallDir);
    const bool runtime = InstallDotNet20(runtimeFailure);
    return Finish(linked && runtime);
}

bool CInstallState::ReplaceInstall(const std::string& narrowArchive, bool& linked, bool& stopped) {
    ExchangeFolders folders(m_strInstallDir);
    // Before anything else: an old install an interrupted exchange set aside goes back.
    RestoreSetAsideInstall(folders);

    if (!ExtractResourceToFile(narrowArchive.c_str(), IDR_INSTALLDATA, INSTALLDATA_TYPE)) return false;
    OnInstallStep(InstallStep::kPayloadWritten, 0);

    RemoveLeftovers(folders);
    std::wstring cause;
    std::string narrowFresh;
    // The new folder gets its name only when it is made: the entry names are checked
    // against the first name it may take (a later one is a character or two longer,
    // and an entry that then no longer fits fails the unpacking, old install untouched).
    if (!ToAnsiPath(SetupFolderName(folders.install, SetupFolderKind::kNew, 0), narrowFresh)) return false;
    if (!CheckInstallCanSucceed(narrowArchive, ExistingFolderOf(folders.install), narrowFresh, cause)) {
        OutputDebugStringW(cause.c_str());
        return false;
    }
    OnInstallStep(InstallStep::kChecked, 0);

    // Everything up to the exchange happens beside the old install, which stays whole.
    auto dropFresh = [&folders, &stopped, this] {
        RemoveNewFolder(folders);
        stopped = StopRequested();
        return false;
    };
    if (!MakeNewFolder(folders, cause) || !ToAnsiPath(folders.fresh, narrowFresh)) {
        OutputDebugStringW(cause.c_str());
        return dropFresh();
    }
    const bool unpacked = UnpackPayload(narrowArchive, narrowFresh, [this](int entry) {
        OnInstallStep(InstallStep::kUnpacking, entry);
        return !StopRequested();
    });
    if (!unpacked) return dropFresh();
    OnInstallStep(InstallStep::kUnpacked, 0);

    // A running product maps its program and libraries: nothing of the old install may
    // be in use, or the exchange would leave it half removed. In silent mode the product
    // that started its own update gets time to end.
    const DWORD started = GetTickCount();
    for (;;) {
        if (StopRequested()) return dropFresh();
        std::wstring blocked;
        if (!TreeDeletableNow(folders.install, blocked)) {
            cause = L"***check: " + blocked + L" is in use";
        } else {
            OnInstallStep(InstallStep::kOldInstallFree, 0);
            if (StopRequested()) return dropFresh();
            if (SetOldInstallAside(folders, cause)) break;
        }
        if (!m_bSilent || GetTickCount() - started >= kSilentReleaseWaitMs) {
            OutputDebugStringW(cause.c_str());
            return dropFresh();
        }
        Sleep(kReleasePollMs);
    }
    OnInstallStep(InstallStep::kOldInstallAside, 0);
    if (!PutNewInstallInPlace(folders, cause)) {
        OutputDebugStringW(cause.c_str());
        return dropFresh();
    }
    OnInstallStep(InstallStep::kNewInstallInPlace, 0);
    // Only now may old installs go; what cannot go now waits for a later run. Removing
    // a tree takes about as long as unpacking it, so it runs beside the shortcut step,
    // which mostly waits on the shell.
    ScopedHandle removal(reinterpret_cast<HANDLE>(
        _beginthreadex(nullptr, 0, RemoveOldInstallsThread, &folders, 0, nullptr)));
    if (!removal.valid()) RemoveOldInstalls(folders);

    m_strStartUpPath = m_strInstallDir + L"StartUp.exe";
    linked = CreateShortcuts(m_strInstallDir + L"uninstall.exe", m_strStartUpPath);
    if (!linked) OutputDebugStringA("***no shortcuts in either scope");
    if (removal.valid()) WaitForSingleObject(removal.get(), INFINITE);
    OnInstallStep(InstallStep::kOldInstallRemoved, 0);
    OnInstallStep(InstallStep::kShortcutsMade, 0);
    return true;
}

void CInstallState::OnInstallStep(InstallStep, int) {}

void CInstallState::RequestStop() { m_bStop.store(true); }

bool CInstallState::StopRequested() const { return m_bStop.load(); }

// With the stop flag and the busy flag both sequentially consistent, either the worker
// sees the stop before it enters, or the waiting side sees it busy.
bool CInstallState::EnterUnsafePart() {
    m_bUnsafe.store(true);
    if (!m_bStop.load()) return true;
    m_bUnsafe.store(false);
    return false;
}

void CInstallState::LeaveUnsafePart() { m_bUnsafe.store(false); }

void CInstallState::WaitUntilSafeToEnd() const {
    while (m_bUnsafe.load()) Sleep(20);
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
