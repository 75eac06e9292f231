// The three packages that travel inside setup as custom resources, and the one
// operation that writes a resource out to a file.
#pragma once

#include <windows.h>

// Resource type names and identifiers of setup's packages.
#define INSTALLCONF_TYPE "INSTALLCONF"
#define INSTALLDATA_TYPE "INSTALLDATA"
#define RUNTIME_TYPE "EXE"
const WORD IDR_INSTALLCONF = 198;  // licence package, XML in GB2312
const WORD IDR_INSTALLDATA = 199;  // product payload, one ZIP archive
const WORD IDR_RUNTIME = 227;      // runtime redistributable

// Writes the resource (from the framework's resource module, the program itself by
// default) to path, replacing any file there. Path and type are in the ANSI code page.
// False when the resource is missing or empty, or when the file cannot be written
// completely; a partly written file is removed.
bool ExtractResourceToFile(const char* path, WORD id, const char* type);
