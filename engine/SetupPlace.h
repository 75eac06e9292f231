// Where setup itself stands relative to the install folder it replaces. A folder cannot
// be renamed while it is a process's working folder, or while a program started from it
// runs, so setup must hold neither.
#pragma once

#include <string>

// True when path is the folder or lies anywhere below it. Folders are compared by
// identity (volume and file index), so letter case, short names and links on the way
// make no difference. False when the folder does not exist.
bool LiesInFolder(const std::wstring& path, const std::wstring& folder);

// The full path of the running program's file; empty when it cannot be had.
std::wstring OwnProgramPath();

// Makes a folder outside installDir the working folder: the program's own folder when
// that lies outside, otherwise the temporary folder. An empty installDir counts as
// lying nowhere.
void LeaveInstallFolder(const std::wstring& installDir);
