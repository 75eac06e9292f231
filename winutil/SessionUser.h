// Where the install folder lies: the application-data folder of the user logged on
// to the session setup runs in, even when setup runs under another account.
#pragma once

#include <string>

// The user name of the current terminal-services session of this process. The name
// is emptied first and stays empty on failure.
bool GetSessionUserName(std::wstring& name);

// Replaces the third component of a path, counted from the drive, by name:
// "C:\Users\A\AppData\Roaming" with "U" gives "C:\Users\U\AppData\Roaming". A path with
// fewer than three "\" is returned unchanged, and so is any path when the name is
// empty (a user name that could not be read).
std::wstring SubstituteUserFolder(const std::wstring& path, const std::wstring& name);
