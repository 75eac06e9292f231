// The command that deletes the uninstaller's own file once its process has ended.
#pragma once

#include <cstddef>

// The interpreter's parameters: run one command, delete the quoted short path, output
// to the null device. Written into buffer (size characters, terminator included); false,
// with the buffer emptied, when the whole command would not fit: a cut command could
// name another file.
bool FormatSelfDeleteParameters(const wchar_t* shortPath, wchar_t* buffer, size_t size);

// Starts the hidden interpreter with those parameters at idle priority and ends the
// process with 0. Returns (doing nothing) when the program's path, its short form or
// COMSPEC cannot be read. A command that would not fit ends the process without it.
void StartSelfDeletionAndExit();
