// The licence package as the XML reader gives it: the installed size and the agreement's
// paragraphs, their text still in the package's narrow encoding (GB2312). Portable: the
// native tree runs it under the sanitizers on hostile documents.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

struct LicenceParagraph {
    bool bSection;     // Section (indented) rather than NewLine
    std::string strText;
};

struct LicencePackage {
    bool bHasDataSize = false;  // dataSize present
    double dDataSizeMB = 0.0;   // dataSize as atof reads it: "abc" gives 0
    std::string strTitle;
    std::vector<LicenceParagraph> paragraphs;  // NewLine and Section after the Title, in order
};

// Parses the package file (a narrow path). An element's text is its first child when
// that is a text node, trimmed and collapsed by the reader, and empty otherwise;
// elements other than NewLine and Section leave no trace. False when the file is not
// well-formed XML or lacks InstallInfo, Agreement or Title.
bool ParseLicencePackage(const char* path, LicencePackage& package);
// The same from an open stream, read from its start to its end.
bool ParseLicencePackageStream(FILE* file, LicencePackage& package);
