// Unpacks a ZIP archive from disk into a folder tree, entry by entry, restoring each
// file's modification time and attributes. Paths are narrow strings in the active
// ANSI code page, shorter than MAX_PATH.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

// What GetEntryInfo reports about the current entry.
struct UnzipEntryInfo {
    char szName[MAX_PATH + 1];  // as stored, every "/" turned into "\"
    char szComment[256];
    DWORD dwVersionMadeBy;
    DWORD dwVersionNeeded;
    DWORD dwFlags;
    DWORD dwCompressionMethod;  // 0 stored, 8 deflate
    DWORD dwDosDateTime;        // MS-DOS date in the high word, time in the low word
    DWORD dwCrc32;
    DWORD dwCompressedSize;
    DWORD dwUncompressedSize;
    DWORD dwInternalAttributes;
    DWORD dwExternalAttributes;  // low byte: MS-DOS attributes for archives made on Windows
    bool bFolder;                // MS-DOS folder bit 0x10 of the external attributes
    bool bNameTruncated;         // the stored name did not fit szName
    // The name is flagged UTF-8 (general purpose bit 11) and has no exact form in the
    // ANSI code page; szName then holds the stored UTF-8 bytes, usable in messages only.
    bool bNameOutsideCodePage;
};

// What CheckAll finds out about an archive before anything is unpacked.
struct UnzipCheck {
    unsigned long long qwTotalSize;  // sum of the entries' uncompressed sizes
    char szFailedEntry[MAX_PATH + 1];  // the entry that would fail, when one does
};

class Unzipper {
public:
    // Starts closed, then opens the archive when a path is given.
    explicit Unzipper(const char* zipPath = nullptr);
    virtual ~Unzipper();
    Unzipper(const Unzipper&) = delete;
    Unzipper& operator=(const Unzipper&) = delete;

    // Closes any open archive first. On success the default folder is the archive's
    // full path without its extension.
    bool OpenZip(const char* zipPath);
    // False when nothing was open or the reader reported an error on closing.
    bool CloseZip();

    // The count the end record gives.
    int GetEntryCount();
    // With an extension (".txt" or "txt", any case), the first or next entry that has it.
    bool GotoFirstEntry(const char* extension = nullptr);
    bool GotoNextEntry(const char* extension = nullptr);
    bool GetEntryInfo(UnzipEntryInfo& info);

    // Unpack below folder (the default folder when null). An entry name that would
    // leave the folder (drive, leading separator, ".." component) fails; so do data
    // that fail their CRC-32 or size check, and whose partial file is then removed.
    // With ignorePaths a file lands directly in the folder.
    bool ExtractEntry(const char* folder = nullptr, bool ignorePaths = false);
    // Every entry in archive order; stops at the first failing one. A directory that
    // holds more records than its end record counts fails after the counted ones.
    bool ExtractAll(const char* folder = nullptr, bool ignorePaths = false);
    // The same, asking goOn before each entry (with the count of entries unpacked so
    // far); its false stops the unpacking there, as a failure.
    bool ExtractAll(const char* folder, bool ignorePaths, const std::function<bool(int)>& goOn);
    // Reads the whole directory without writing anything: true when it reads to its end,
    // holds exactly the entries its end record counts (at least one), and every entry
    // name passes the checks ExtractEntry applies below folder. Sums the
    // uncompressed sizes; names the first entry that fails. Leaves no current entry.
    bool CheckAll(const char* folder, bool ignorePaths, UnzipCheck& check);

    const char* DefaultFolder() const { return m_szDefaultFolder; }

private:
    bool FindMatchingEntry(const char* extension, bool fromFirst);
    // The entry's target below folder, after every check of its name; false when the
    // entry cannot be unpacked there.
    bool TargetOf(const UnzipEntryInfo& info, const char* folder, bool ignorePaths, std::string& target,
                  bool& folderEntry) const;
    bool ExtractFile(const UnzipEntryInfo& info, const char* target);

    void* m_uzFile;
    char m_szDefaultFolder[MAX_PATH];
};
