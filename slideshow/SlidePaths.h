// Where the slideshow finds its files: the settings beside the library, the pictures
// and icons in the host program's "images" and "icons" folders.
#pragma once

#include <string>

// The library's own folder in the ANSI code page (for the narrow settings paths).
const std::string& GetLibraryFolder();
// The host program's folder.
const std::wstring& GetProgramFolder();

// A picture name stays inside the images folder: not empty, no UNC or device form (two
// leading separators), no drive or stream colon, and no ".." components. A single leading
// separator is taken: it follows the one after images\.
bool PictureNameAllowed(const std::wstring& name);
// The picture's path, or empty for a name that is not allowed.
std::wstring PicturePath(const std::wstring& name);
// file: "close.png", "left.png" or "right.png".
std::wstring IconPath(const wchar_t* file);
