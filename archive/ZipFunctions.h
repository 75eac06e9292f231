// One-call archive functions that setup.exe exports by name. Narrow paths are in the
// active ANSI code page. The wide forms convert every path to that code page and call
// the narrow form; a path that does not convert exactly (a character outside the code
// page) fails, and a null path stays null.
#pragma once

#include "archive/ZipExport.h"

// Zipper::zip_file. With a destination, the archive is written beside the file under a
// name that exists neither there nor in the destination's folder, then moved into that
// folder (created when missing) and named after the destination's base name with
// ".zip" (the destination's own extension is ignored), replacing only that file. When
// the archive cannot be written whole or moved, it is removed and the result is false.
KESTRANE_ZIP_API bool zip_file(const char* filePath, const char* destination = nullptr);
KESTRANE_ZIP_API bool zip_file(const wchar_t* filePath, const wchar_t* destination = nullptr);

// Zipper::zip_folder, then the same move and rename.
KESTRANE_ZIP_API bool zip_folder(const char* folderPath, bool ignorePath = false, const char* destination = nullptr);
KESTRANE_ZIP_API bool zip_folder(const wchar_t* folderPath, bool ignorePath = false,
                                 const wchar_t* destination = nullptr);

// Creates the archive (replacing an existing one) and adds the file, named relative to
// the archive's folder. The archive cannot be the file itself.
KESTRANE_ZIP_API bool zip_add_file(const char* zipPath, const char* filePath);
KESTRANE_ZIP_API bool zip_add_file(const wchar_t* zipPath, const wchar_t* filePath);

// Creates the archive (replacing an existing one) and adds the folder tree.
KESTRANE_ZIP_API bool zip_add_folder(const char* zipPath, const char* folderPath, bool ignorePath = false);
KESTRANE_ZIP_API bool zip_add_folder(const wchar_t* zipPath, const wchar_t* folderPath, bool ignorePath = false);
