// setup.exe exports the archive writer by name for other programs. Inside the kit the
// writer's objects are linked in and export it; a program that uses setup's exports
// defines KESTRANE_ZIP_IMPORT before including the writer's headers.
#pragma once

#ifdef KESTRANE_ZIP_IMPORT
#define KESTRANE_ZIP_API __declspec(dllimport)
#else
#define KESTRANE_ZIP_API __declspec(dllexport)
#endif
