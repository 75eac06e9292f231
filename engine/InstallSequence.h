#pragma once

#include <string>

// Thread procedure of the interactive install worker (started with _beginthreadex):
// runs RunInstall on the install state it is given, when that is not null.
unsigned __stdcall InstallThread(void* installState);

// Whether the client platform is present: the path in HKCR\Apps "URL Protocol" exists,
// or the per-user "Vantrel Apps\Client\start.exe" does.
bool IsClientInstalled();

// Runs the client-platform installer that the payload may carry in installDir (unless
// the platform is present already) and removes it again.
void RunClientInstaller(const std::wstring& installDir);
