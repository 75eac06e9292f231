// Narrow path helpers of the archive writer. Every scan goes character by character
// in the active code page, since a trail byte of code page 936 may be "\" (0x5C).
#pragma once

#include <windows.h>

#include <string>

// Every "/" becomes "\", then runs of "\" become one. Null gives "".
std::string NormalisePath(const char* path);

// Copies text into a buffer of MAX_PATH characters; false (buffer emptied) when it does
// not fit.
bool CopyPath(const std::string& text, char (&buffer)[MAX_PATH]);
bool CopyPath(const std::string& text, char (&buffer)[MAX_PATH + 1]);

// Cuts trailing white space and "\" in place, never before the start.
void TrimTrailing(char* path);
// TrimTrailing, then cuts leading white space and "\".
void TrimPath(char* path);

bool EndsWithSeparator(const char* path);

// The last name component: what follows the last "\" (or a drive's ":").
const char* FileNameOf(const char* path);

// The full path of path, in a MAX_PATH buffer; false when it cannot be made or does
// not fit.
bool FullPathOf(const char* path, char (&full)[MAX_PATH]);

// The file path with its extension replaced by ".zip" ("" when it has no file name).
std::string ArchiveBeside(const char* filePath);

// What follows folder in path, when path lies in folder or is folder itself (the
// folder compared ignoring case, whole components only); null otherwise.
const char* AfterFolder(const char* path, const char* folder);

// The system's identity of a file or folder (volume and index).
bool IdentityOf(const char* path, BY_HANDLE_FILE_INFORMATION& identity);
// True when both paths name the same existing file.
bool SameFile(const char* a, const char* b);

// The wide form of a narrow path for the wide file functions. A path too long for
// them otherwise becomes the long form ("\\?\" + its full path, "\\?\UNC\" for a
// share). Empty when the path does not convert.
std::wstring FileApiPath(const std::string& path);
