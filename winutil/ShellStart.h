#pragma once

#include <windows.h>
#include <shellapi.h>

#include <string>

#include "framework/Handles.h"

// ShellExecuteExW on a file with the given verb (null: default), parameters (may be
// null), show command and mask. When the mask asks for it, process receives the
// process handle, which can still be empty (the shell may hand the file to a program
// that is already running).
bool ShellStart(const std::wstring& file, const wchar_t* verb, const wchar_t* parameters,
                int show, ULONG mask, ScopedHandle& process);
