// A native stand-in for the part of <windows.h> that the archive reader, the licence
// package reader and the helpers below them use, so that they build on Linux for the
// fuzz targets. The calls work on a drive in memory (memory_disk.cpp), code page 936
// through iconv. Types and calls that the code names but these targets never reach are
// declared only.
#pragma once

#include <stdint.h>
#include <strings.h>
#include <wchar.h>

// DWORD is exactly 32 bits, so sizes and attribute masks wrap and compare as they do on Windows;
// BOOL is an int where any nonzero value means true.
typedef uint32_t DWORD;
typedef int BOOL;
typedef unsigned char BYTE;
typedef uint16_t WORD;
typedef unsigned int UINT;
typedef long LONG;
typedef long HRESULT;
// Every handle kind is a plain void pointer, so the compiler does not catch one kind passed where
// another is expected.
typedef void* HANDLE;
typedef void* HMODULE;
typedef void* HWND;
typedef void* HDC;
typedef void* HGDIOBJ;
typedef void* HFONT;
typedef void* HBRUSH;
typedef void* HPEN;
typedef void* HBITMAP;
typedef void* HRGN;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef const wchar_t* LPCWSTR;
typedef wchar_t* LPWSTR;
typedef void* LPSECURITY_ATTRIBUTES;
typedef void* LPOVERLAPPED;
// Opaque storage for the critical section calls, which are declared only; the array just reserves
// room.
typedef struct { long d[10]; } CRITICAL_SECTION;
typedef struct { HDC hdc; BOOL fErase; long rc[4]; BOOL r; BOOL u; BYTE reserved[32]; } PAINTSTRUCT;

#define TRUE 1
#define FALSE 0
#define WINAPI
#define MAX_PATH 260
// Failure value for file handles: all bits set, not null, so callers test against this rather than
// against null.
#define INVALID_HANDLE_VALUE ((HANDLE)(intptr_t)-1)
// 0xFFFFFFFF sets every attribute bit, FILE_ATTRIBUTE_DIRECTORY included, so a result must be
// compared with this before any bit is tested.
#define INVALID_FILE_ATTRIBUTES ((DWORD)-1)
// Any non-negative HRESULT counts as success: 0 and 1 pass, any negative value fails.
#define SUCCEEDED(hr) ((hr) >= 0)
// Both cast to DWORD first, so only the low 32 bits count; for 0x00070003 HIWORD gives 7 and
// LOWORD gives 3.
#define HIWORD(x) ((WORD)(((DWORD)(x) >> 16) & 0xFFFF))
#define LOWORD(x) ((WORD)((DWORD)(x) & 0xFFFF))

#define FILE_ATTRIBUTE_READONLY 0x1
#define FILE_ATTRIBUTE_HIDDEN 0x2
#define FILE_ATTRIBUTE_SYSTEM 0x4
#define FILE_ATTRIBUTE_DIRECTORY 0x10
#define FILE_ATTRIBUTE_NORMAL 0x80
#define FILE_ATTRIBUTE_REPARSE_POINT 0x400
#define GENERIC_READ 0x80000000u
#define GENERIC_WRITE 0x40000000u
#define FILE_SHARE_READ 1
#define FILE_SHARE_WRITE 2
#define FILE_SHARE_DELETE 4
#define CREATE_ALWAYS 2
#define OPEN_EXISTING 3
#define FILE_FLAG_BACKUP_SEMANTICS 0x02000000

#define CP_ACP 0
#define CP_UTF8 65001
#define MB_ERR_INVALID_CHARS 8
#define WC_NO_BEST_FIT_CHARS 0x400

// A 64-bit time split in two: the value is dwHighDateTime shifted left 32 bits, or-ed with
// dwLowDateTime.
typedef struct { DWORD dwLowDateTime, dwHighDateTime; } FILETIME;
typedef struct {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    // The size is split the same way: a 5-byte file has nFileSizeHigh 0 and nFileSizeLow 5.
    DWORD dwVolumeSerialNumber, nFileSizeHigh, nFileSizeLow, nNumberOfLinks, nFileIndexHigh, nFileIndexLow;
} BY_HANDLE_FILE_INFORMATION;
typedef struct {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow, dwReserved0, dwReserved1;
    // A name fills at most MAX_PATH chars, its terminating nul included.
    char cFileName[MAX_PATH];
    char cAlternateFileName[14];
} WIN32_FIND_DATAA;
typedef struct {
    DWORD dwFileAttributes;
    FILETIME ftCreationTime, ftLastAccessTime, ftLastWriteTime;
    DWORD nFileSizeHigh, nFileSizeLow, dwReserved0, dwReserved1;
    wchar_t cFileName[MAX_PATH];
    wchar_t cAlternateFileName[14];
} WIN32_FIND_DATAW;

// Code pages: the ANSI code page is 936 (GBK).
UINT GetACP(void);
// Tells whether a byte opens a two-byte character of code page 936, so code walking a narrow path
// can skip the trailing byte, which in GBK may equal a backslash.
BOOL IsDBCSLeadByte(BYTE c);
int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, wchar_t* out, int size);
int WideCharToMultiByte(UINT codePage, DWORD flags, const wchar_t* text, int length, char* out, int size,
                        const char* defaultChar, BOOL* usedDefault);

// Paths and files, on the drive in memory.
DWORD GetFullPathNameA(const char* path, DWORD size, char* out, char** filePart);
DWORD GetFullPathNameW(const wchar_t* path, DWORD size, wchar_t* out, wchar_t** filePart);
DWORD GetFileAttributesA(const char* path);
DWORD GetFileAttributesW(const wchar_t* path);
BOOL SetFileAttributesA(const char* path, DWORD attributes);
BOOL SetFileAttributesW(const wchar_t* path, DWORD attributes);
BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES security);
BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES security);
BOOL RemoveDirectoryW(const wchar_t* path);
BOOL DeleteFileA(const char* path);
BOOL DeleteFileW(const wchar_t* path);
HANDLE CreateFileA(const char* path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES security,
                   DWORD disposition, DWORD flags, HANDLE templateFile);
// Each handle from CreateFileA stays counted by memory_disk::OpenHandles until it is closed here.
BOOL CloseHandle(HANDLE handle);
BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, LPOVERLAPPED overlapped);
BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, LPOVERLAPPED overlapped);
BOOL GetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written);
BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written);
BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info);
// Converts a packed DOS date and time, as zip entries store them, into a FILETIME.
BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out);
BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc);
// Listings are not reached by these targets: there is never a first item.
HANDLE FindFirstFileA(const char* pattern, WIN32_FIND_DATAA* item);
HANDLE FindFirstFileW(const wchar_t* pattern, WIN32_FIND_DATAW* item);
BOOL FindNextFileA(HANDLE listing, WIN32_FIND_DATAA* item);
BOOL FindNextFileW(HANDLE listing, WIN32_FIND_DATAW* item);
BOOL FindClose(HANDLE listing);
int lstrcmpiA(const char* a, const char* b);
// These become the POSIX case-insensitive compares from strings.h and wchar.h, which take the same
// arguments.
#define _stricmp strcasecmp
#define _wcsnicmp wcsncasecmp

// Declared for the handle owners of framework/Handles.h; never called here.
BOOL FreeLibrary(HMODULE module);
BOOL DeleteObject(HGDIOBJ object);
int ReleaseDC(HWND window, HDC dc);
BOOL DeleteDC(HDC dc);
HDC BeginPaint(HWND window, PAINTSTRUCT* paint);
BOOL EndPaint(HWND window, const PAINTSTRUCT* paint);
HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);
HDC GetDC(HWND window);
HDC CreateCompatibleDC(HDC dc);
HRESULT CoInitialize(void* reserved);
void CoUninitialize(void);
void InitializeCriticalSection(CRITICAL_SECTION* section);
void DeleteCriticalSection(CRITICAL_SECTION* section);
void EnterCriticalSection(CRITICAL_SECTION* section);
void LeaveCriticalSection(CRITICAL_SECTION* section);
