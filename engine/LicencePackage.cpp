/*
 * Reads the licence package with TinyXML into a LicencePackage. The path overload only opens the
 * file and hands its stream to the stream overload. That overload checks the InstallInfo root,
 * Agreement and Title before it writes any field, so a package it rejects leaves package as it
 * was.
 */
#include "engine/LicencePackage.h"

#include <cstdlib>
#include <cstring>
#include <memory>

#include <tinyxml.h>

namespace {

std::string ElementText(const TiXmlElement* element) {
    const char* text = element->GetText();
    return text ? text : "";
}

}  // namespace

bool ParseLicencePackage(const char* path, LicencePackage& package) {
    if (!path) return false;
    // The deleter closes the file on every return; when fopen fails the pointer is null and the
    // result is false.
    const std::unique_ptr<FILE, int (*)(FILE*)> file(fopen(path, "rb"), fclose);
    return file && ParseLicencePackageStream(file.get(), package);
}

bool ParseLicencePackageStream(FILE* file, LicencePackage& package) {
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

    const char* dataSize = root->Attribute("dataSize");
    package.bHasDataSize = dataSize != nullptr;
    package.dDataSizeMB = dataSize ? atof(dataSize) : 0.0;
    package.strTitle = ElementText(title);
    package.paragraphs.clear();
    // Only elements after the first Title are collected, so a NewLine or Section placed before it
    // is skipped.
    for (const TiXmlElement* e = title->NextSiblingElement(); e; e = e->NextSiblingElement()) {
        if (strcmp(e->Value(), "NewLine") == 0)
            package.paragraphs.push_back({false, ElementText(e)});
        else if (strcmp(e->Value(), "Section") == 0)
            package.paragraphs.push_back({true, ElementText(e)});
    }
    return true;
}
