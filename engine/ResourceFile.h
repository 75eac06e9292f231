// The three packages that travel inside setup as custom resources, and the one
// operation that writes a resource out to a file.
#pragma once

#include <windows.h>

#include "resources/setup/setup_ids.h"

// Resource type names of setup's packages; their ids are in setup_ids.h.
#define INSTALLCONF_TYPE "INSTALLCONF"
#define INSTALLDATA_TYPE "INSTALLDATA"
#define RUNTIME_TYPE "EXE"

// Writes the resource (from the framework's resource module, the program itself by
// default) to a new file that takes the name path, in place of any file there; a link
// at path is replaced as a link, never written through. Path and type are in the ANSI
// code page.
// False when the resource is missing or empty, or when the file cannot be written
// completely; a partly written file is removed.
bool ExtractResourceToFile(const char* path, WORD id, const char* type);
