// What the install sequence makes sure of before it empties the install folder, so
// that a second install that cannot succeed leaves the first one as it was.
#pragma once

#include <string>

// True when, as far as can be known beforehand, unpacking archive into installDir will
// succeed after the folder has been emptied: the archive opens, its directory reads to
// the end and every entry name passes the unpacker's checks; every file now in the
// folder can be deleted (none in use); the volume has room for the payload. installDir
// and narrowInstallDir name the same folder. On failure, cause says why (a debugger
// line) and nothing has been changed.
bool CheckInstallCanSucceed(const std::string& archive, const std::wstring& installDir,
                            const std::string& narrowInstallDir, std::wstring& cause);
