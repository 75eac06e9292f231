// What the install sequence makes sure of before it changes anything the user has, so
// that an install that cannot succeed leaves the old one as it was.
#pragma once

#include <string>

// True when, as far as can be known beforehand, unpacking archive into the new folder
// narrowFolder will succeed: the archive opens, its directory reads to the end and
// every entry name passes the unpacker's checks; and the volume of volumeFolder (an
// existing folder on the same volume) has room for the whole unpacked tree beside
// everything on it now, counted in the volume's clusters, since the old install stays
// until the exchange. On failure, cause says why (a debugger line).
bool CheckInstallCanSucceed(const std::string& archive, const std::wstring& volumeFolder,
                            const std::string& narrowFolder, std::wstring& cause);

// True when every file of the tree could be deleted now, tested the way the delete
// itself meets it: opened for delete access with all sharing, marked for deletion and
// unmarked again. A running program or a loaded library (an image mapping) fails this;
// a file another program holds open with delete sharing passes. Links are not
// followed. A missing folder holds nothing. On failure, blocked names the file.
bool TreeDeletableNow(const std::wstring& folder, std::wstring& blocked);
