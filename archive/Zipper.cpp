#include "archive/Zipper.h"

#include <zip.h>

#include <climits>
#include <cstring>
#include <string>

#include "archive/EntryDeflater.h"
#include "archive/EntryName.h"
#include "archive/Pieces.h"
#include "archive/ZipPaths.h"
#include "framework/Handles.h"
#include "winutil/StringConv.h"

namespace {

const size_t kCopyChunk = 2048;

zipFile Writer(void* handle) { return static_cast<zipFile>(handle); }

void AddSaturating(int& counter, unsigned long long amount) {
    const unsigned long long room = static_cast<unsigned long long>(INT_MAX - counter);
    counter = amount >= room ? INT_MAX : counter + static_cast<int>(amount);
}

// Without ZIP64 both sizes of an entry must stay below 0xFFFFFFFF; deflate may grow
// incompressible data a little (zlib's own bound).
bool FitsWithoutZip64(unsigned long long size) {
    return size + (size >> 12) + (size >> 14) + (size >> 25) + 13 < 0xFFFFFFFFull;
}

// The MS-DOS date field holds the years 1980 to 2107 only.
tm_zip ZipTime(const SYSTEMTIME& time) {
    tm_zip out = {};
    if (time.wYear < 1980) {
        out.tm_mday = 1;
        out.tm_year = 1980;
        return out;
    }
    if (time.wYear > 2107) {
        out = {58, 59, 23, 31, 11, 2107};
        return out;
    }
    out.tm_sec = time.wSecond;
    out.tm_min = time.wMinute;
    out.tm_hour = time.wHour;
    out.tm_mday = time.wDay;
    out.tm_mon = time.wMonth - 1;
    out.tm_year = time.wYear;
    return out;
}

// With raw set, the entry takes data that are already deflated (EntryDeflater) and is
// closed with zipCloseFileInZipRaw.
bool OpenEntry(void* zip, const char* name, const SYSTEMTIME& time, DWORD attributes, bool raw = false) {
    zip_fileinfo info = {};
    info.tmz_date = ZipTime(time);
    info.external_fa = attributes;
    return zipOpenNewFileInZip2(Writer(zip), name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                                Z_DEFAULT_COMPRESSION, raw ? 1 : 0) == ZIP_OK;
}

// False only when the file's index on its volume is known and differs from the one
// given. Asked of ntdll, which every process has loaded: kernel32 only offers it
// together with the volume's serial number.
bool MayHaveIndex(HANDLE file, DWORD indexHigh, DWORD indexLow) {
    struct StatusBlock {
        void* status;
        ULONG_PTR information;
    };
    typedef LONG(WINAPI * QueryInformationFile)(HANDLE, StatusBlock*, void*, ULONG, int);
    const int kFileInternalInformation = 6;
    const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    const QueryInformationFile query =
        ntdll ? reinterpret_cast<QueryInformationFile>(
                    reinterpret_cast<void*>(GetProcAddress(ntdll, "NtQueryInformationFile")))
              : nullptr;
    StatusBlock status = {};
    LARGE_INTEGER index = {};
    if (!query || query(file, &status, &index, sizeof index, kFileInternalInformation) < 0) return true;
    return static_cast<DWORD>(index.HighPart) == indexHigh && index.LowPart == indexLow;
}

void LocalWriteTime(HANDLE file, SYSTEMTIME& time) {
    FILETIME written, local;
    if (!GetFileTime(file, nullptr, nullptr, &written) || !FileTimeToLocalFileTime(&written, &local) ||
        !FileTimeToSystemTime(&local, &time))
        memset(&time, 0, sizeof time);
}

bool WriteDeflated(void* zip, const void* data, unsigned size) {
    return zipWriteInFileInZip(Writer(zip), data, size) == ZIP_OK;
}

// A finished entry name: normalised, trimmed at both ends, and one our own reader
// would unpack (nothing that could leave the folder it is unpacked into). Only a
// folder's name may come out empty: the root's.
bool FinishEntryName(const std::string& raw, char (&name)[MAX_PATH], bool folder = false) {
    if (!CopyPath(NormalisePath(raw.c_str()), name)) return false;
    TrimPath(name);
    if (folder && name[0] == '\0') return true;
    std::string clean(name);
    if (!CleanEntryName(clean)) return false;
    strcpy(name, clean.c_str());
    return true;
}

}  // namespace

Zipper::Zipper(const char* zipPath, const char* rootFolder, bool append)
    : m_zipFile(nullptr),
      m_szRootFolder(),
      m_info(),
      m_dwArchiveVolume(0),
      m_dwArchiveIndexHigh(0),
      m_dwArchiveIndexLow(0) {
    OpenZip(zipPath, rootFolder, append);
}

Zipper::~Zipper() { CloseZip(); }

bool Zipper::OpenZip(const char* zipPath, const char* rootFolder, bool append) {
    const std::string archive = NormalisePath(zipPath);
    const std::string root = NormalisePath(rootFolder);
    CloseZip();
    m_info = Z_FileInfo();
    if (archive.empty()) return false;
    char full[MAX_PATH];
    if (!FullPathOf(archive.c_str(), full)) return false;
    // Checked before the archive is touched: a root that does not fit names nothing.
    if (!root.empty() && !CopyPath(root, m_szRootFolder)) return false;
    if (append && GetFileAttributesA(full) == INVALID_FILE_ATTRIBUTES) append = false;
    m_zipFile = zipOpen(full, append ? APPEND_STATUS_ADDINZIP : APPEND_STATUS_CREATE);
    if (!m_zipFile) {
        m_szRootFolder[0] = '\0';
        return false;
    }

    BY_HANDLE_FILE_INFORMATION identity = {};
    if (IdentityOf(full, identity)) {
        m_dwArchiveVolume = identity.dwVolumeSerialNumber;
        m_dwArchiveIndexHigh = identity.nFileIndexHigh;
        m_dwArchiveIndexLow = identity.nFileIndexLow;
    }
    if (root.empty()) {
        strcpy(m_szRootFolder, full);
        m_szRootFolder[FileNameOf(m_szRootFolder) - m_szRootFolder] = '\0';
    }
    UnterminatePath(m_szRootFolder);
    return true;
}

bool Zipper::CloseZip() {
    m_szRootFolder[0] = '\0';
    if (!m_zipFile) return true;
    const int result = zipClose(Writer(m_zipFile), nullptr);
    m_zipFile = nullptr;
    m_dwArchiveVolume = m_dwArchiveIndexHigh = m_dwArchiveIndexLow = 0;
    return result == ZIP_OK;
}

void Zipper::GetFileInfo(Z_FileInfo& info) const { info = m_info; }

bool Zipper::AddFileToZip(const char* filePath, bool ignorePath) {
    if (!m_zipFile || !filePath) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(filePath), source)) return false;
    if (!ignorePath && strncmp(source, "..\\", 3) == 0) return false;
    const std::string given(source);
    if (!PrepareSourcePath(source)) return false;

    std::string name;
    if (ignorePath) {
        name = FileNameOf(source);
    } else if (strchr(given.c_str(), ':')) {
        const char* rest = AfterFolder(given.c_str(), m_szRootFolder);
        if (!rest) return false;
        name = rest;
    } else if (given.compare(0, 2, ".\\") == 0) {
        name = given.substr(2);
    } else {
        name = given;
    }
    char entryName[MAX_PATH];
    if (!FinishEntryName(name, entryName)) return false;
    const DWORD attributes = GetFileAttributesA(source);
    return AddDiskFile(source, entryName, attributes & ~FILE_ATTRIBUTE_READONLY, FILE_SHARE_READ, true);
}

bool Zipper::AddFileToZip(const char* filePath, const char* archiveFolder) {
    if (!m_zipFile || !filePath) return false;
    if (!archiveFolder) archiveFolder = "";
    if (strchr(archiveFolder, ':')) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(filePath), source) || !PrepareSourcePath(source)) return false;
    std::string name = NormalisePath(archiveFolder);
    if (!name.empty() && !EndsWithSeparator(name.c_str())) name += '\\';
    name += FileNameOf(source);
    char entryName[MAX_PATH];
    if (!FinishEntryName(name, entryName)) return false;
    return AddDiskFile(source, entryName, GetFileAttributesA(source), 0, false);
}

bool Zipper::AddDiskFile(const char* source, const char* entryName, DWORD attributes, DWORD share,
                         bool logOpenFailure) {
    ScopedHandle file(CreateFileA(source, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                                  nullptr));
    if (!file.valid()) {
        if (logOpenFailure) OutputDebugStringA("***Zipper - CreateFileA Failed\n");
        return false;
    }
    // Only a file with the archive's index can be the archive. That is asked first: the
    // full identity includes the volume's serial number, which under Wine is a request
    // to another process for every file.
    if (MayHaveIndex(file.get(), m_dwArchiveIndexHigh, m_dwArchiveIndexLow)) {
        BY_HANDLE_FILE_INFORMATION identity;
        if (!GetFileInformationByHandle(file.get(), &identity) || IsArchiveItself(identity)) return false;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || !FitsWithoutZip64(static_cast<unsigned long long>(size.QuadPart)))
        return false;
    // The same time as GetLastModified gives, from the open file rather than a listing.
    SYSTEMTIME modified;
    LocalWriteTime(file.get(), modified);

    // Large reads, and deflate memory reused from one file to the next: under Wine every
    // read and every newly mapped deflate state is a trip to the kernel.
    EntryDeflater deflater(WriteDeflated, m_zipFile);
    if (!deflater.ready()) return false;
    if (!OpenEntry(m_zipFile, entryName, modified, attributes, true)) return false;
    AddSaturating(m_info.nFileCount, 1);
    bool copied = true;
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file.get(), deflater.input(), EntryDeflater::kInputSize, &read, nullptr)) {
            copied = false;
            break;
        }
        if (read == 0) break;
        // A file that grows while it is read must still fit.
        if (!FitsWithoutZip64(deflater.total() + read) || !deflater.Add(deflater.input(), read)) {
            copied = false;
            break;
        }
        AddSaturating(m_info.nTotalBytes, read);
    }
    // Ended even after a failure, so the archive stays readable.
    const bool finished = deflater.Finish();
    copied = copied && finished;
    const bool closed =
        zipCloseFileInZipRaw(Writer(m_zipFile), static_cast<uLong>(deflater.total()), deflater.crc()) == ZIP_OK;
    return copied && closed;
}

bool Zipper::AddFileToZip(const BYTE* bytes, DWORD size, const char* name) {
    if (!m_zipFile || !name || strchr(name, ':')) return false;
    if (!bytes && size > 0) return false;
    char entryName[MAX_PATH];
    if (!FinishEntryName(name, entryName)) return false;
    SYSTEMTIME now;
    GetSystemTime(&now);
    if (!OpenEntry(m_zipFile, entryName, now, FILE_ATTRIBUTE_NORMAL)) return false;
    AddSaturating(m_info.nFileCount, 1);
    const bool written = WriteInPieces(reinterpret_cast<const char*>(bytes), size, kCopyChunk,
                                       [this](const char* piece, size_t length) {
                                           return zipWriteInFileInZip(Writer(m_zipFile), piece,
                                                                      static_cast<unsigned>(length)) == ZIP_OK;
                                       });
    AddSaturating(m_info.nTotalBytes, size);
    const bool closed = zipCloseFileInZip(Writer(m_zipFile)) == ZIP_OK;
    return written && closed;
}

bool Zipper::AddFolderToZip(const char* folderPath, bool ignorePath) {
    if (!m_zipFile || !folderPath) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(folderPath), source)) return false;
    AddSaturating(m_info.nFolderCount, 1);
    if (!PrepareSourcePath(source)) return false;
    UnterminatePath(source);
    SYSTEMTIME modified;
    GetLastModified(source, modified);

    // The root itself never gets an entry, named by its path or by its last component.
    const char* rest = AfterFolder(source, m_szRootFolder);
    if (!ignorePath && !rest) return false;
    std::string name;
    if (!rest || *rest) name = ignorePath ? FileNameOf(source) : rest;
    char entryName[MAX_PATH];
    if (!FinishEntryName(name, entryName, true)) return false;
    if (entryName[0] != '\0') {
        if (!OpenEntry(m_zipFile, entryName, modified, GetFileAttributesA(source))) return false;
        if (zipCloseFileInZip(Writer(m_zipFile)) != ZIP_OK) return false;
    }

    WIN32_FIND_DATAA item;
    ScopedFind listing(FindFirstFileA((std::string(source) + "\\*").c_str(), &item));
    if (!listing.valid()) return true;
    do {
        if (item.cFileName[0] == '.') continue;
        const std::string itemPath = std::string(source) + "\\" + item.cFileName;
        if (item.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            // A link may lead back up the tree: it is never followed.
            if (!(item.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT))
                AddFolderToZip(itemPath.c_str(), ignorePath);
        } else {
            AddFileToZip(itemPath.c_str(), ignorePath);
        }
    } while (FindNextFileA(listing.get(), &item));
    return true;
}

bool Zipper::IsArchiveItself(const BY_HANDLE_FILE_INFORMATION& identity) const {
    return identity.dwVolumeSerialNumber == m_dwArchiveVolume && identity.nFileIndexHigh == m_dwArchiveIndexHigh &&
           identity.nFileIndexLow == m_dwArchiveIndexLow &&
           (m_dwArchiveIndexHigh | m_dwArchiveIndexLow) != 0;
}

bool Zipper::zip_file(const char* filePath) {
    char full[MAX_PATH];
    if (!filePath || !FullPathOf(NormalisePath(filePath).c_str(), full)) return false;
    const DWORD attributes = GetFileAttributesA(full);
    // A missing source would only cost an archive of the same name its content.
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const std::string archive = ArchiveBeside(full);
    if (archive.empty() || SameFile(full, archive.c_str())) return false;
    Zipper zipper;
    if (!zipper.OpenZip(archive.c_str(), nullptr, false)) return false;
    const bool added = zipper.AddFileToZip(full, false);
    return zipper.CloseZip() && added;
}

bool Zipper::zip_folder(const char* folderPath, bool ignorePath) {
    char full[MAX_PATH];
    if (!folderPath || !FullPathOf(NormalisePath(folderPath).c_str(), full)) return false;
    UnterminatePath(full);
    const DWORD attributes = GetFileAttributesA(full);
    if (attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return false;
    const std::string archive = ArchiveBeside(full);
    if (archive.empty()) return false;
    Zipper zipper;
    if (!zipper.OpenZip(archive.c_str(), full, false)) return false;
    const bool added = zipper.AddFolderToZip(full, ignorePath);
    return zipper.CloseZip() && added;
}

void Zipper::UnterminatePath(char* path) { TrimTrailing(path); }

void Zipper::PrepareZipPath(char* path) { TrimPath(path); }

bool Zipper::PrepareSourcePath(char* path) const {
    if (strchr(path, ':')) return true;
    const std::string joined = std::string(m_szRootFolder) + "\\" + path;
    char buffer[MAX_PATH];
    if (!CopyPath(joined, buffer)) return false;
    strcpy(path, buffer);
    return true;
}

bool Zipper::GetLastModified(const char* path, SYSTEMTIME& time) {
    memset(&time, 0, sizeof time);
    WIN32_FIND_DATAA entry;
    ScopedFind listing(FindFirstFileA(path, &entry));
    if (!listing.valid()) return false;
    FILETIME local;
    if (!FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) {
        memset(&time, 0, sizeof time);
        return false;
    }
    return true;
}
