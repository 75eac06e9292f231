// Which file each open archive of the writer is, so that a tree holding the archive
// never adds the archive to itself. Kept beside the writer objects, whose layout is
// part of setup's exported interface and has no room for it.
#pragma once

#include <windows.h>

// The archive handle zip now writes the file of identity (volume and index).
void RememberArchive(const void* zip, const BY_HANDLE_FILE_INFORMATION& identity);
void ForgetArchive(const void* zip);
// True when identity is the file that zip writes.
bool IsArchiveOf(const void* zip, const BY_HANDLE_FILE_INFORMATION& identity);
// The index on its volume of the file that zip writes, a cheaper first test than the
// full identity; false when that file is not known.
bool ArchiveIndexOf(const void* zip, DWORD& indexHigh, DWORD& indexLow);
