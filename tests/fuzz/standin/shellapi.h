// Stand-in for the shell's file operation, which these targets never reach: it fails.
#pragma once

#include <windows.h>

// Values only for the operation codes and flags that callers name.
#define FO_MOVE 1
#define FO_DELETE 3
#define FO_RENAME 4
#define FOF_SILENT 0x4
#define FOF_NOCONFIRMATION 0x10
#define FOF_NOERRORUI 0x400
// The narrow and wide structs match field for field; only the path and title pointers differ in
// character type, so a caller fills either one the same way.
typedef struct {
    HWND hwnd;
    UINT wFunc;
    const char* pFrom;
    const char* pTo;
    WORD fFlags;
    BOOL fAnyOperationsAborted;
    void* hNameMappings;
    const char* lpszProgressTitle;
} SHFILEOPSTRUCTA;
typedef struct {
    HWND hwnd;
    UINT wFunc;
    const wchar_t* pFrom;
    const wchar_t* pTo;
    WORD fFlags;
    BOOL fAnyOperationsAborted;
    void* hNameMappings;
    const wchar_t* lpszProgressTitle;
} SHFILEOPSTRUCTW;
int SHFileOperationA(SHFILEOPSTRUCTA* operation);
int SHFileOperationW(SHFILEOPSTRUCTW* operation);
