// The module whose resources (dialog templates, bitmaps, cursors, strings) are
// loaded, and system libraries loaded by full path.
#pragma once

#include <windows.h>

#include <string>

#include "framework/Handles.h"

// The module this code is linked into: the program, or the DLL that carries it.
HINSTANCE ThisModule();

// The full file name of a module (null: the program), however long; empty on failure.
std::wstring ModuleFileName(HMODULE module);

// Resources are loaded from here: a value of the calling thread, ThisModule() until
// the thread sets another.
HINSTANCE AfxGetResourceHandle();
void AfxSetResourceHandle(HINSTANCE module);

// A string-table entry of the resource module; empty when there is none.
std::wstring AfxLoadString(UINT id);

// Makes a module the calling thread's resource source for one scope and puts the
// previous one back.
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

// Loads a system library that Windows may keep side by side (comctl32 6, gdiplus on
// XP): by bare name when the active activation context binds it, since the loader then
// takes it from the assembly alone; otherwise by full path from the system folder.
HMODULE LoadBoundSystemLibrary(const wchar_t* fileName);

// Makes the manifest resource manifestId of a module the active activation context for
// one scope, so a library can bind the assemblies its own manifest names. Without such
// a manifest (or where it cannot be bound) nothing changes.
class ScopedActivationContext : NonCopyable {
public:
    ScopedActivationContext(HMODULE module, UINT manifestId);
    ~ScopedActivationContext();

private:
    HANDLE m_context;
    ULONG_PTR m_cookie;
    bool m_active;
};

// Takes the program's own folder and the current folder out of the search for the
// libraries that system DLLs load on their own (where the system supports that:
// SetDefaultDllDirectories; on older systems only the current folder goes, through
// SetDllDirectory). Call first thing in a program's entry.
void RestrictLibrarySearch();

// InitCommonControlsEx for the given ICC_* classes, with comctl32 taken from the
// manifest's side-by-side assembly or by full path from the system folder, never by
// a bare name that a DLL beside the program could answer.
bool InitCommonControlClasses(DWORD classes);
