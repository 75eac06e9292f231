#include "engine/InstallConf.h"

#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <tinyxml.h>

#include "winutil/StringConv.h"

namespace {

// The element's text is its first child when that is a text node, already trimmed,
// collapsed and decoded by the reader; it is GB2312 bytes, read in the ANSI code page.
std::wstring ElementText(const TiXmlElement* element) {
    return ToWide(element->GetText());
}

}  // namespace

bool ReadInstallConf(const char* path, InstallConf& conf) {
    if (!path) return false;
    const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    return file && ReadInstallConf(file.get(), conf);
}

bool ReadInstallConf(FILE* file, InstallConf& conf) {
    TiXmlDocument document;
    if (!file || !document.LoadFile(file, TIXML_ENCODING_UNKNOWN)) return false;
    const TiXmlElement* root = document.RootElement();
    if (!root || strcmp(root->Value(), "InstallInfo") != 0) return false;
    // A package that cannot show its agreement is treated like an unreadable one:
    // nobody can be asked to accept a licence that is not there.
    const TiXmlElement* agreement = root->FirstChildElement("Agreement");
    if (!agreement) return false;
    const TiXmlElement* title = agreement->FirstChildElement("Title");
    if (!title) return false;

    // The size is only shown to the user; without it the caller's default stands.
    const char* dataSize = root->Attribute("dataSize");
    conf.bHasDataSize = dataSize != nullptr;
    conf.dDataSizeMB = dataSize ? atof(dataSize) : 0.0;

    std::wstring text = L"\t\t\t\t" + ElementText(title);
    for (const TiXmlElement* e = title->NextSiblingElement(); e; e = e->NextSiblingElement()) {
        if (strcmp(e->Value(), "NewLine") == 0)
            text += L"\n" + ElementText(e);
        else if (strcmp(e->Value(), "Section") == 0)
            text += L"\n    " + ElementText(e);
    }
    conf.strAgreementText = text;
    return true;
}
