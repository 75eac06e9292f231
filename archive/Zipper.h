// Writes ZIP archives from files, folder trees and memory buffers. Paths are narrow
// strings in the active ANSI code page; arguments are shorter than MAX_PATH (files
// below a folder may lie deeper); "/" in any argument is read as "\". Sources are read
// while other programs have them open, as long as they share them. Entry names are
// made relative to a root folder, use "\" as separator, and never hold a drive, a
// leading separator or a ".." component. Entries are deflated at the default level and
// carry the MS-DOS time of the source in local time. Files of 4 GiB or more are
// refused: the writer does not produce ZIP64.
#pragma once

#include <windows.h>

#include "archive/ZipExport.h"

// Counters of the current archive, reset on open. They saturate at INT_MAX rather
// than wrap.
struct Z_FileInfo {
    int nFileCount;
    int nFolderCount;
    int nTotalBytes;  // uncompressed
};

class KESTRANE_ZIP_API Zipper {
public:
    // Starts closed, then calls OpenZip (which fails quietly without an archive path).
    explicit Zipper(const char* zipPath = nullptr, const char* rootFolder = nullptr, bool append = false);
    virtual ~Zipper();
    Zipper(const Zipper&) = delete;
    Zipper& operator=(const Zipper&) = delete;

    // Creates the archive (replacing a file of that name) or, with append, adds to an
    // existing one (created when missing). The root folder is rootFolder, or the
    // archive's own folder when none is given.
    bool OpenZip(const char* zipPath, const char* rootFolder = nullptr, bool append = false);
    // Writes the central directory. True when the writer reported no error or nothing
    // was open.
    bool CloseZip();
    void GetFileInfo(Z_FileInfo& info) const;

    // A file from disk, named by its path relative to the root folder, or by its file
    // name alone with ignorePath. An absolute path outside the root is refused.
    bool AddFileToZip(const char* filePath, bool ignorePath = false);
    // A file from disk, named archiveFolder + "\" + its file name.
    bool AddFileToZip(const char* filePath, const char* archiveFolder);
    // A memory buffer as a file named name; written in pieces of at most 2048 bytes.
    bool AddFileToZip(const BYTE* bytes, DWORD size, const char* name);
    // A folder tree: an empty entry per folder (the folder itself included, unless it is
    // the root named by its path), then its files and subfolders. Names that begin with
    // "." are skipped, links (reparse points) to folders are not followed, and the
    // archive being written is never added to itself. False when any other file or
    // folder of the tree was left out (each is named in a debugger line); the rest is
    // added all the same.
    bool AddFolderToZip(const char* folderPath, bool ignorePath = false);

    // filePath into an archive beside it (its name with the extension ".zip"). A file
    // that already is that archive is refused and left alone.
    static bool zip_file(const char* filePath);
    // A folder into an archive beside it named by the folder's whole name plus ".zip"
    // ("build.2024" gives "build.2024.zip"), entries named relative to the folder.
    static bool zip_folder(const char* folderPath, bool ignorePath = false);

protected:
    // Cuts trailing white space and "\" in place.
    static void UnterminatePath(char* path);
    // UnterminatePath, then cuts leading white space and "\".
    static void PrepareZipPath(char* path);
    // A path without ":" becomes root folder + "\" + path, in place in a buffer of
    // MAX_PATH characters; false when the result does not fit.
    bool PrepareSourcePath(char* path) const;
    // The file's last-write time in local time; zeroed and false when it cannot be read.
    static bool GetLastModified(const char* path, SYSTEMTIME& time);

private:
    void* m_zipFile;
    char m_szRootFolder[MAX_PATH + 1];
    Z_FileInfo m_info;
};
