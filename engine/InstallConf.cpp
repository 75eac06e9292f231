#include "engine/InstallConf.h"

#include <windows.h>

#include "engine/LicencePackage.h"
#include "engine/ResourceFile.h"
#include "winutil/StringConv.h"
#include "engine/InstallState.h"

bool ReadInstallConf(const char* path, InstallConf& conf) {
    LicencePackage package;
    if (!ParseLicencePackage(path, package)) return false;
    // The size is only shown to the user; without it the caller's default stands.
    conf.bHasDataSize = package.bHasDataSize;
    conf.dDataSizeMB = package.dDataSizeMB;
    // Each text is GB2312 bytes, read in the ANSI code page.
    std::wstring text = L"\t\t\t\t" + ToWide(package.strTitle.c_str());
    for (const LicenceParagraph& paragraph : package.paragraphs)
        text += (paragraph.bSection ? L"\n    " : L"\n") + ToWide(paragraph.strText.c_str());
    conf.strAgreementText = text;
    return true;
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
