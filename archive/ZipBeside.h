// The archives that zip_file and zip_folder write beside their sources, and their names.
// The static Zipper::zip_file and Zipper::zip_folder are defined here too: this file uses
// the writer, the writer nothing of this file.
#pragma once

#include <string>

// The full path of an existing file (not a folder), or "".
std::string ExistingFile(const char* path);
// The full path of an existing folder without trailing separators, or "".
std::string ExistingFolder(const char* path);

// A folder's archive: its whole last component plus ".zip", in its parent folder.
std::string FolderArchive(const std::string& folder);

// How far writing an archive got.
enum class Zipped {
    kNot,     // no archive could be written (nor closed)
    kPartly,  // written and closed, but something was left out
    kWhole,
};

// The file, named by its file name, into a new archive at the full path archive
// (replacing a file of that name). The archive is never the file itself.
Zipped ZipFileInto(const std::string& file, const std::string& archive);
// The folder tree, entries named relative to the folder, into a new archive at archive.
Zipped ZipFolderInto(const std::string& folder, bool ignorePath, const std::string& archive);
