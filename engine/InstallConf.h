// The licence package: an XML document in GB2312 whose root InstallInfo carries the
// installed size (dataSize, MiB) and whose Agreement holds a Title followed by
// NewLine and Section paragraphs.
#pragma once

#include <cstdio>
#include <string>

struct InstallConf {
    bool bHasDataSize;       // dataSize present; when absent the caller keeps its own value
    double dDataSizeMB;      // dataSize as atof reads it: "abc" gives 0
    std::wstring strAgreementText;
};

// Parses the package file (path in the ANSI code page). The agreement text is four
// tabs and the title, then for each later NewLine a line feed and its text, for each
// Section a line feed, four spaces and its text; other elements leave no trace.
// False when the file is not well-formed XML or lacks InstallInfo, Agreement or Title.
bool ReadInstallConf(const char* path, InstallConf& conf);
// The same from an open stream, read from its start to its end.
bool ReadInstallConf(FILE* file, InstallConf& conf);
