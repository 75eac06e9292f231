#include "archive/Unzipper.h"

#include <unzip.h>

#include <cstring>
#include <string>

#include "archive/EntryName.h"
#include "archive/ZipPaths.h"
#include "winutil/FileUtil.h"
#include "winutil/StringConv.h"
#include "framework/Handles.h"

namespace {

const size_t kCopyChunk = 2048;

unzFile Reader(void* handle) { return static_cast<unzFile>(handle); }

// The extension of the last name component, without its point; "" when none.
const char* ExtensionOf(const char* name) {
    const char* dot = nullptr;
    for (const char* p = name; *p; p = NextAnsiChar(p)) {
        if (IsAnsiCharAt(p, '\\')) dot = nullptr;
        else if (IsAnsiCharAt(p, '.')) dot = p;
    }
    return dot ? dot + 1 : "";
}

bool HasExtension(const char* name, const char* extension) {
    if (!extension || !*extension) return true;
    if (*extension == '.') ++extension;
    return _stricmp(ExtensionOf(name), extension) == 0;
}

std::wstring FullPath(const char* path) {
    std::unique_ptr<wchar_t[]> wide = AnsiToWide(path);
    if (!wide) return std::wstring();
    wchar_t full[MAX_PATH * 2];
    const DWORD length = GetFullPathNameW(wide.get(), MAX_PATH * 2, full, nullptr);
    if (length == 0 || length >= MAX_PATH * 2) return std::wstring();
    return std::wstring(full, length);
}

// Second line of defence after IsRelativeEntryName: the system's own reading of the target
// path must lie inside the folder's.
bool LiesInside(const char* folder, const char* target) {
    std::wstring base = FullPath(folder);
    const std::wstring full = FullPath(target);
    while (!base.empty() && base.back() == L'\\') base.pop_back();
    if (base.empty() || full.size() <= base.size() + 1) return false;
    return _wcsnicmp(full.c_str(), base.c_str(), base.size()) == 0 && full[base.size()] == L'\\';
}

// Unpacking never writes through a link: a folder or file on the way from folder to
// target (folder itself excluded) that is a reparse point fails the entry, since what
// it points to lies outside the tree.
bool PassesThroughLink(const char* folder, const std::string& target) {
    size_t start = strlen(folder);
    while (start < target.size() && target[start] == '\\') ++start;
    for (const char* p = target.c_str() + start;; p = NextAnsiChar(p)) {
        const bool end = *p == '\0';
        if (end || IsAnsiCharAt(p, '\\')) {
            const std::string prefix(target.c_str(), p);
            const DWORD attributes = GetFileAttributesA(prefix.c_str());
            if (attributes == INVALID_FILE_ATTRIBUTES) return false;  // nothing further exists
            if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) return true;
            if (end) return false;
        }
    }
}

// A name flagged UTF-8 (as zip tools store names outside ASCII) in the ANSI code page;
// false when it has no exact form there.
bool Utf8NameToAnsi(char* name, size_t size) {
    const int wideLength = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, nullptr, 0);
    if (wideLength <= 0) return false;
    std::wstring wide(static_cast<size_t>(wideLength), L'\0');
    if (MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, name, -1, &wide[0], wideLength) != wideLength)
        return false;
    std::string narrow;
    if (!ToAnsiPath(wide.c_str(), narrow) || narrow.size() + 1 > size) return false;
    memcpy(name, narrow.c_str(), narrow.size() + 1);
    return true;
}

const unsigned long kUtf8NameFlag = 0x800;  // general purpose bit 11

// After a walk that ended at the count, the last entry is still current: true when
// another directory record follows it. Leaves no current entry.
bool RecordFollowsLastEntry(unzFile reader) {
    const unsigned long kRecordHeaderSize = 46;
    unz_file_info64 last;
    if (unzGetCurrentFileInfo64(reader, &last, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK) return false;
    const ZPOS64_T next =
        unzGetOffset64(reader) + kRecordHeaderSize + last.size_filename + last.size_file_extra + last.size_file_comment;
    return unzSetOffset64(reader, next) == UNZ_OK;
}

// Creation and last-write time from the entry's DOS stamp read as local time.
void SetEntryTimes(const char* path, DWORD dosDateTime) {
    ScopedHandle file(CreateFileA(path, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return;
    FILETIME created, accessed, written;
    if (!GetFileTime(file.get(), &created, &accessed, &written)) return;
    FILETIME local, utc;
    if (!DosDateTimeToFileTime(HIWORD(dosDateTime), LOWORD(dosDateTime), &local)) return;
    if (!LocalFileTimeToFileTime(&local, &utc)) return;
    SetFileTime(file.get(), &utc, &accessed, &utc);
}

}  // namespace

Unzipper::Unzipper(const char* zipPath) : m_uzFile(nullptr), m_szDefaultFolder() {
    if (zipPath) OpenZip(zipPath);
}

Unzipper::~Unzipper() { CloseZip(); }

bool Unzipper::OpenZip(const char* zipPath) {
    CloseZip();
    if (!zipPath || !*zipPath) return false;
    char full[MAX_PATH];
    const DWORD length = GetFullPathNameA(zipPath, MAX_PATH, full, nullptr);
    if (length == 0 || length >= MAX_PATH) return false;
    m_uzFile = unzOpen(full);
    if (!m_uzFile) return false;
    // Drive, folder and file name: the archive's path without its extension.
    const char* extension = ExtensionOf(full);
    size_t keep = strlen(full);
    if (*extension) keep = static_cast<size_t>(extension - 1 - full);
    memcpy(m_szDefaultFolder, full, keep);
    m_szDefaultFolder[keep] = '\0';
    return true;
}

bool Unzipper::CloseZip() {
    if (!m_uzFile) return false;
    unzCloseCurrentFile(Reader(m_uzFile));
    const int result = unzClose(Reader(m_uzFile));
    m_uzFile = nullptr;
    m_szDefaultFolder[0] = '\0';
    return result == UNZ_OK;
}

int Unzipper::GetEntryCount() {
    if (!m_uzFile) return 0;
    unz_global_info global;
    if (unzGetGlobalInfo(Reader(m_uzFile), &global) != UNZ_OK) return 0;
    return static_cast<int>(global.number_entry);
}

bool Unzipper::FindMatchingEntry(const char* extension, bool fromFirst) {
    if (!m_uzFile) return false;
    // The reader walks a directory whose end record counts no entries as if it were
    // unbounded; such an archive has nothing to walk.
    if (fromFirst && GetEntryCount() == 0) return false;
    int result = fromFirst ? unzGoToFirstFile(Reader(m_uzFile)) : unzGoToNextFile(Reader(m_uzFile));
    while (result == UNZ_OK) {
        UnzipEntryInfo info;
        if (!GetEntryInfo(info)) return false;
        if (HasExtension(info.szName, extension)) return true;
        result = unzGoToNextFile(Reader(m_uzFile));
    }
    return false;
}

bool Unzipper::GotoFirstEntry(const char* extension) { return FindMatchingEntry(extension, true); }

bool Unzipper::GotoNextEntry(const char* extension) { return FindMatchingEntry(extension, false); }

bool Unzipper::GetEntryInfo(UnzipEntryInfo& info) {
    memset(&info, 0, sizeof info);
    if (!m_uzFile) return false;
    unz_file_info stored;
    // One character short of each buffer, so the reader always leaves a terminator.
    if (unzGetCurrentFileInfo(Reader(m_uzFile), &stored, info.szName, sizeof info.szName - 1, nullptr, 0,
                              info.szComment, sizeof info.szComment - 1) != UNZ_OK)
        return false;
    info.bNameTruncated = stored.size_filename > sizeof info.szName - 1;
    if ((stored.flag & kUtf8NameFlag) && !info.bNameTruncated && !Utf8NameToAnsi(info.szName, sizeof info.szName)) {
        info.bNameOutsideCodePage = true;  // szName keeps the stored bytes, for messages only
    }
    for (char* p = info.szName; *p; ++p)
        if (*p == '/') *p = '\\';  // never a trail byte of a double-byte character
    info.dwVersionMadeBy = stored.version;
    info.dwVersionNeeded = stored.version_needed;
    info.dwFlags = stored.flag;
    info.dwCompressionMethod = stored.compression_method;
    info.dwDosDateTime = stored.dosDate;
    info.dwCrc32 = stored.crc;
    info.dwCompressedSize = stored.compressed_size;
    info.dwUncompressedSize = stored.uncompressed_size;
    info.dwInternalAttributes = stored.internal_fa;
    info.dwExternalAttributes = stored.external_fa;
    info.bFolder = (stored.external_fa & FILE_ATTRIBUTE_DIRECTORY) != 0;
    return true;
}

bool Unzipper::ExtractAll(const char* folder, bool ignorePaths) {
    return ExtractAll(folder, ignorePaths, nullptr);
}

bool Unzipper::ExtractAll(const char* folder, bool ignorePaths, const std::function<bool(int)>& goOn) {
    if (!m_uzFile || GetEntryCount() == 0) return false;
    if (!GotoFirstEntry(nullptr)) return false;
    if (!folder) folder = m_szDefaultFolder;
    if (MakeDirectory(folder) != kFileOk) return false;
    for (int done = 0;; ++done) {
        if (goOn && !goOn(done)) return false;
        if (!ExtractEntry(folder, ignorePaths)) return false;
        const int next = unzGoToNextFile(Reader(m_uzFile));
        // A damaged directory, or one that goes on past its count, is no clean end.
        if (next == UNZ_END_OF_LIST_OF_FILE) return !RecordFollowsLastEntry(Reader(m_uzFile));
        if (next != UNZ_OK) return false;
    }
}

bool Unzipper::CheckAll(const char* folder, bool ignorePaths, UnzipCheck& check) {
    memset(&check, 0, sizeof check);
    if (!m_uzFile || !folder || GetEntryCount() == 0) return false;
    int result = unzGoToFirstFile(Reader(m_uzFile));
    for (; result == UNZ_OK; result = unzGoToNextFile(Reader(m_uzFile))) {
        UnzipEntryInfo info;
        std::string target;
        bool folderEntry = false;
        if (!GetEntryInfo(info)) return false;
        if (!TargetOf(info, folder, ignorePaths, target, folderEntry)) {
            memcpy(check.szFailedEntry, info.szName, sizeof check.szFailedEntry);
            return false;
        }
        check.qwTotalSize += info.dwUncompressedSize;
    }
    // Anything but a clean end is a directory that does not read to its end; a record
    // after the last one counted is a directory that disagrees with its end record.
    return result == UNZ_END_OF_LIST_OF_FILE && !RecordFollowsLastEntry(Reader(m_uzFile));
}

bool Unzipper::TargetOf(const UnzipEntryInfo& info, const char* folder, bool ignorePaths, std::string& target,
                        bool& folderEntry) const {
    if (info.bNameTruncated || info.bNameOutsideCodePage) return false;
    if (!IsRelativeEntryName(info.szName)) return false;
    // A name ending in a separator can only be a folder, whatever its attributes say.
    folderEntry = info.bFolder || EndsWithSeparator(info.szName);
    const char* name = info.szName;
    if (!folderEntry && ignorePaths) {
        const char* last = FindLastSeparator(name);
        if (last) name = last + 1;
    }
    target = folder;
    if (!EndsWithSeparator(folder)) target += '\\';
    target += name;
    if (target.size() >= MAX_PATH) return false;
    return LiesInside(folder, target.c_str());
}

bool Unzipper::ExtractEntry(const char* folder, bool ignorePaths) {
    if (!m_uzFile) return false;
    if (!folder) folder = m_szDefaultFolder;
    if (MakeDirectory(folder) != kFileOk) return false;
    UnzipEntryInfo info;
    if (!GetEntryInfo(info)) return false;
    std::string target;
    bool folderEntry = false;
    if (!TargetOf(info, folder, ignorePaths, target, folderEntry)) return false;
    if (PassesThroughLink(folder, target)) return false;
    if (folderEntry) return MakeDirectory(target.c_str()) == kFileOk;

    const std::string parent(target.c_str(), FindLastSeparator(target.c_str()));
    if (MakeDirectory(parent.c_str()) != kFileOk) return false;
    if (!ExtractFile(info, target.c_str())) return false;
    SetEntryTimes(target.c_str(), info.dwDosDateTime);
    SetFileAttributesA(target.c_str(), info.dwExternalAttributes);
    return true;
}

// Copies the current entry's data into a new file. Data that the reader cannot
// inflate, that fail the CRC-32 check or that come out at another size than the
// directory says leave no file behind.
bool Unzipper::ExtractFile(const UnzipEntryInfo& info, const char* target) {
    // Windows refuses to replace a read-only, hidden or system file by a normal one;
    // asking first gives the same answer where a file system layer would not refuse.
    const DWORD existing = GetFileAttributesA(target);
    if (existing != INVALID_FILE_ATTRIBUTES &&
        (existing & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM)))
        return false;
    ScopedHandle file(
        CreateFileA(target, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    bool complete = false;
    if (unzOpenCurrentFile(Reader(m_uzFile)) == UNZ_OK) {
        char buffer[kCopyChunk];
        unsigned long long total = 0;
        bool copied = true;
        for (;;) {
            const int read = unzReadCurrentFile(Reader(m_uzFile), buffer, sizeof buffer);
            if (read == 0) break;
            DWORD written = 0;
            if (read < 0 || !WriteFile(file.get(), buffer, static_cast<DWORD>(read), &written, nullptr) ||
                written != static_cast<DWORD>(read)) {
                copied = false;
                break;
            }
            total += written;
        }
        const bool verified = unzCloseCurrentFile(Reader(m_uzFile)) == UNZ_OK;
        complete = copied && verified && total == info.dwUncompressedSize;
    }
    file.reset();
    if (!complete) DeleteFileA(target);
    return complete;
}
