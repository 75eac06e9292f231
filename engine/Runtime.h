#pragma once

#include <windows.h>

#include <functional>
#include <string>

// Opens root\subKey for reading in the given registry view (0, KEY_WOW64_32KEY or
// KEY_WOW64_64KEY) and reads one value; true only when both steps succeeded.
// On entry *size is the buffer size in bytes, on return the value's size.
bool ReadRegistryValue(HKEY root, const wchar_t* subKey, const wchar_t* valueName, DWORD* type,
                       void* data, DWORD* size, REGSAM view = 0);

// The .NET Framework 2.0 counts as installed when its setup key, read in the registry
// view of a 32-bit process, holds the DWORD value "Install" = 1.
bool IsDotNet20Installed();

// Starts a program through the shell (default verb, no parameters, shown normally) and,
// when asked, waits for it up to timeoutMs (INFINITE for no limit). False when it did
// not start; that is also written to the debugger output. With exitCode, a wait that
// saw the program end stores its exit status there (0 when it cannot be known).
bool StartProgram(const std::wstring& path, bool wait, DWORD timeoutMs, DWORD* exitCode = nullptr);

// Receives a failure text that the user should see (a message box in the wizard, the
// debugger output in silent mode).
using FailureReport = std::function<void(const std::wstring& text)>;

// When the runtime is missing: writes the redistributable carried in the program to
// tempDir + "~dotnet2.0.exe", runs it with its own window and waits until it ends.
// True when the runtime was present, or its installer ran and ended with success
// (0, or 3010: done, restart needed); false when it could not be written (reported),
// could not be started, or failed.
bool InstallDotNet20(const std::wstring& tempDir, const FailureReport& report);
