#include "engine/InstallConf.h"

#include <windows.h>

#include "engine/LicencePackage.h"
#include "winutil/StringConv.h"

namespace {

bool ToInstallConf(const LicencePackage& package, InstallConf& conf) {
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

}  // namespace

bool ReadInstallConf(const char* path, InstallConf& conf) {
    LicencePackage package;
    return ParseLicencePackage(path, package) && ToInstallConf(package, conf);
}

bool ReadInstallConf(FILE* file, InstallConf& conf) {
    LicencePackage package;
    return ParseLicencePackageStream(file, package) && ToInstallConf(package, conf);
}
