// The module whose resources (dialog templates, bitmaps, cursors, strings) are
// loaded, and system libraries loaded by full path.
#pragma once

#include <windows.h>

#include "framework/Handles.h"

// The module this code is linked into: the program, or the DLL that carries it.
HINSTANCE ThisModule();

// Resources are loaded from here. Starts as ThisModule().
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// Makes a module the resource source for one scope and puts the previous one back.
class ScopedResourceHandle : NonCopyable {
public:
    explicit ScopedResourceHandle(HINSTANCE module);
    ~ScopedResourceHandle();

private:
    HINSTANCE m_previous;
};

// Loads a DLL from the system folder by full path. Programs are often started
// from a download folder, which Windows would search before the system folder.
// Returns null on failure. The caller owns the reference: a ScopedLibrary gives it
// back, or the library stays loaded until the process ends.
HMODULE LoadSystemLibrary(const wchar_t* fileName);

// Takes the program's own folder and the current folder out of the search for the
// libraries that system DLLs load on their own (where the system supports that:
// SetDefaultDllDirectories; on older systems only the current folder goes, through
// SetDllDirectory). Call first thing in a program's entry.
void RestrictLibrarySearch();
