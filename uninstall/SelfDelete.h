// The command that deletes the uninstaller's own file once its process has ended.
#pragma once

#include <cstddef>

// The interpreter's parameters: run one command that deletes the quoted short path,
// read-only or not, output to the null device; while the file is still there it tries
// again about once a second for some ten seconds. When that command would not fit, a
// single try. Written into buffer (size characters, terminator included); false, with
// the buffer emptied, when neither fits (a cut command could name another file) or the
// path holds a "%", which the interpreter would expand.
bool FormatSelfDeleteParameters(const wchar_t* shortPath, wchar_t* buffer, size_t size);

// Starts the hidden interpreter with those parameters at idle priority and ends the
// process with 0. Returns (doing nothing) when the program's path, its short form or
// COMSPEC cannot be read. Without a command (see above) the process ends all the same
// and the file stays.
void StartSelfDeletionAndExit();
