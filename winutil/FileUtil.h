// Folder and path helpers shared by setup, the archive classes and uninstall.
// Wide (UTF-16) and narrow (active ANSI code page) forms as their callers need them;
// they report through their results only.
#pragma once

#include <string>

// Results of MakeDirectory and ShellMove.
enum FileResult {
    kFileOk = 0,
    kFileFailed = -100,
    kFileNoDestination = -97,  // ShellMove could not create the destination folder
};

// Empties a folder tree, and removes the folder itself when asked. Best effort: what
// cannot be deleted stays. A read-only file of the tree is deleted too. A link
// (junction, symbolic link) inside the tree is removed as a link and never followed.
// False when the folder cannot be listed, and for a null or empty name, which is
// refused before anything is touched.
bool DeleteDirectory(const wchar_t* folder, bool removeFolder);

// Deletes one plain file whose attributes the caller has just listed, clearing its
// read-only flag first when that is what stands in the way. A folder or reparse point
// is never changed. A file that still cannot be deleted keeps its attributes.
bool DeleteFileClearingReadOnly(const wchar_t* path, unsigned long attributes);

// Creates a folder with all missing parents. True when the path exists afterwards
// because of this call or already did (a file counts as existing).
bool CreateDirectoryPath(const wchar_t* path);
bool CreateDirectoryPath(const char* path);

// CreateDirectoryPath for drive paths ("X:..." or shorter than three characters):
// kFileOk or kFileFailed.
int MakeDirectory(const wchar_t* path);
int MakeDirectory(const char* path);

// Deletes a file or folder tree through the shell, never to the recycle bin.
// 0 when done or when the path does not exist, kFileFailed for a null or unusable
// path, otherwise the shell's error code.
int ShellDelete(const wchar_t* path, bool askConfirmation, bool showProgress);

// Moves a file or folder into a folder (created when missing) through the shell.
// 0 on success, kFileFailed, kFileNoDestination, or the shell's error code.
int ShellMove(const char* source, const char* destinationFolder);

// Renames a file or folder; a bare new name stays in the source's own folder.
bool ShellRename(const char* source, const char* newName);

// The last "\" of a narrow path, read character by character (a trail byte of code
// page 936 may be 0x5C); null when there is none.
const char* FindLastSeparator(const char* path);

// Turns every run of the separator into a single one (a leading "\\" too).
std::wstring CollapseSeparators(const std::wstring& path, wchar_t separator);
std::string CollapseSeparators(const std::string& path, char separator);

// Cuts trailing spaces, "\" and "/" off a zero-terminated buffer in place.
void TrimTrailingSeparators(wchar_t* path);
