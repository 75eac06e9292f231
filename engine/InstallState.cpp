#include "engine/InstallState.h"

#include <shlobj.h>

#include "engine/FolderExchange.h"
#include "engine/InstallConf.h"
#include "engine/ResourceFile.h"
#include "winutil/Product.h"
#include "winutil/SessionUser.h"
#include "winutil/StringConv.h"

CInstallState::CInstallState(CWnd* pParent)
    : CDialog(IDD, pParent),
      m_strProductName(kProductName),
      m_dRequiredMB(100.2),
      m_strTitle(L"Kestrane-安装向导"),
      m_nProgress(0),
      m_bDone(false),
      m_bFailed(false),
      m_bSilent(false),
      m_bStop(false),
      m_bUnsafe(false) {
    GetSessionUserName(m_strUserName);

    // Without the application-data folder there is no install folder: nothing is
    // created (an empty name would mean the current folder or its drive's root), and
    // the install sequence fails at once on the empty name.
    if (!GetInstallFolder(m_strInstallDir)) {
        OutputDebugStringA("***application-data folder unknown");
    } else if (InstallFolderIsLinked(m_strInstallDir)) {
        // Whatever the link points to is not ours to create anything in; the install
        // sequence refuses it.
        OutputDebugStringW((L"***" + m_strInstallDir + L" is a link").c_str());
    } else {
        // An exchange cut short leaves no install folder; an empty new one must not take
        // the place of the old install set aside.
        RestoreSetAsideInstall(ExchangeFolders(m_strInstallDir));
        SHCreateDirectoryExW(nullptr, m_strInstallDir.c_str(), nullptr);  // an existing folder is fine
    }

    char temp[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, temp);
    if (length == 0 || length >= MAX_PATH) temp[0] = '\0';
    m_strTempDir = ToWide(temp);
}

bool CInstallState::LoadInstallConf() {
    // Without a temporary folder the name would be relative, and a user's file of that
    // name in the current folder would be overwritten and deleted.
    if (m_strTempDir.empty()) return false;
    std::unique_ptr<char[]> path = WideToAnsi((m_strTempDir + L"~temp.install.conf").c_str());
    if (!path || !ExtractResourceToFile(path.get(), IDR_INSTALLCONF, INSTALLCONF_TYPE)) return false;
    InstallConf conf;
    const bool read = ReadInstallConf(path.get(), conf);
    DeleteFileA(path.get());
    if (!read) return false;
    if (conf.bHasDataSize) m_dRequiredMB = conf.dDataSizeMB;
    m_strAgreementText = conf.strAgreementText;
    return true;
}
