#include "archive/Zipper.h"

#include <zip.h>

#include <climits>
#include <cstring>
#include <utility>
#include <string>
#include <vector>

#include "archive/ArchiveIdentity.h"
#include "archive/EntryDeflater.h"
#include "archive/EntryName.h"
#include "archive/ImageReady.h"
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
bool FinishEntryName(const std::string& raw, std::string& name, bool folder = false) {
    std::string trimmed = NormalisePath(raw.c_str());
    trimmed.push_back('\0');
    TrimPath(&trimmed[0]);
    trimmed.resize(strlen(trimmed.c_str()));
    if (folder && trimmed.empty()) {
        name.clear();
        return true;
    }
    if (!CleanEntryName(trimmed)) return false;
    name = trimmed;
    return true;
}

enum class Added { kYes, kArchiveItself, kNo };

// The file's last-write time in local time; zeroed and false when it cannot be read.
bool LastModified(const std::string& path, SYSTEMTIME& time) {
    memset(&time, 0, sizeof time);
    WIN32_FIND_DATAW entry;
    ScopedFind listing(FindFirstFileW(FileApiPath(path).c_str(), &entry));
    if (!listing.valid()) return false;
    FILETIME local;
    if (!FileTimeToLocalFileTime(&entry.ftLastWriteTime, &local) || !FileTimeToSystemTime(&local, &time)) {
        memset(&time, 0, sizeof time);
        return false;
    }
    return true;
}

DWORD AttributesOf(const std::string& path) { return GetFileAttributesW(FileApiPath(path).c_str()); }

// How a source is opened: the way archivers open them, sharing reading, writing and
// deletion with whoever else has it open, or for this call alone.
const DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;
const DWORD kShareNothing = 0;

// A file from disk under entryName, opened with the sharing given.
Added AddDiskFile(void* zipFile, Z_FileInfo& counters, const std::string& source, const std::string& entryName,
                  DWORD attributes, DWORD share, bool logOpenFailure) {
    ScopedHandle file(CreateFileW(FileApiPath(source).c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        if (logOpenFailure) OutputDebugStringA("***Zipper - CreateFileA Failed\n");
        return Added::kNo;
    }
    // Only a file with the archive's index can be the archive. That is asked first: the
    // full identity includes the volume's serial number, which under Wine is a request
    // to another process for every file.
    DWORD indexHigh = 0, indexLow = 0;
    if (ArchiveIndexOf(zipFile, indexHigh, indexLow) && MayHaveIndex(file.get(), indexHigh, indexLow)) {
        BY_HANDLE_FILE_INFORMATION identity;
        if (!GetFileInformationByHandle(file.get(), &identity)) return Added::kNo;
        if (IsArchiveOf(zipFile, identity)) return Added::kArchiveItself;
    }
    LARGE_INTEGER size;
    if (!GetFileSizeEx(file.get(), &size) || !FitsWithoutZip64(static_cast<unsigned long long>(size.QuadPart)))
        return Added::kNo;
    // The same time as LastModified gives, from the open file rather than a listing.
    SYSTEMTIME modified;
    LocalWriteTime(file.get(), modified);

    // Large reads, and deflate memory reused from one file to the next: under Wine every
    // read and every newly mapped deflate state is a trip to the kernel.
    EntryDeflater deflater(WriteDeflated, zipFile);
    if (!deflater.ready()) return Added::kNo;
    if (!OpenEntry(zipFile, entryName.c_str(), modified, attributes, true)) return Added::kNo;
    AddSaturating(counters.nFileCount, 1);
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
        AddSaturating(counters.nTotalBytes, read);
    }
    // Ended even after a failure, so the archive stays readable.
    const bool finished = deflater.Finish();
    copied = copied && finished;
    const bool closed =
        zipCloseFileInZipRaw(Writer(zipFile), static_cast<uLong>(deflater.total()), deflater.crc()) == ZIP_OK;
    return copied && closed ? Added::kYes : Added::kNo;
}

// What the writer works on: its archive, counters and root folder.
struct Target {
    void* zipFile;
    Z_FileInfo& counters;
    const char* root;
};

// A file given by path: named by its file name with ignorePath, else relative to the
// root (given is the path as the caller wrote it, normalised; source the absolute one).
Added AddNamedFile(const Target& target, const std::string& given, const std::string& source, bool ignorePath) {
    std::string name;
    if (ignorePath) {
        name = FileNameOf(source.c_str());
    } else if (given.find(':') != std::string::npos) {
        const char* rest = AfterFolder(given.c_str(), target.root);
        if (!rest) return Added::kNo;
        name = rest;
    } else if (given.compare(0, 2, ".\\") == 0) {
        name = given.substr(2);
    } else {
        name = given;
    }
    std::string entryName;
    if (!FinishEntryName(name, entryName)) return Added::kNo;
    const DWORD attributes = AttributesOf(source);
    return AddDiskFile(target.zipFile, target.counters, source, entryName, attributes & ~FILE_ATTRIBUTE_READONLY,
                       kShareAll, true);
}

void LogLeftOut(const std::string& path) { OutputDebugStringA(("***Zipper - left out: " + path + "\n").c_str()); }

// A name the code page cannot hold, with "?" for what it lacks: enough for a message.
std::string Approximate(const wchar_t* name) {
    char text[MAX_PATH * 2];
    if (!WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text, nullptr, nullptr)) return "?";
    return text;
}

// An item of a folder's listing: what the walk needs of it.
struct Listed {
    std::wstring name;
    DWORD attributes;
    FILETIME written;
};

// A folder's own entry; the root gets none when it is named by its path. Its time and
// attributes come from its parent's listing when there is one: under Wine every call
// by path costs in proportion to the path's depth. False when it cannot be named or
// written.
bool AddFolderEntry(const Target& target, const std::string& folder, bool ignorePath,
                    const Listed* listed = nullptr) {
    AddSaturating(target.counters.nFolderCount, 1);
    SYSTEMTIME modified;
    FILETIME local;
    if (!listed)
        LastModified(folder, modified);
    else if (!FileTimeToLocalFileTime(&listed->written, &local) || !FileTimeToSystemTime(&local, &modified))
        memset(&modified, 0, sizeof modified);
    const DWORD attributes = listed ? listed->attributes : AttributesOf(folder);
    const char* rest = AfterFolder(folder.c_str(), target.root);
    if (!ignorePath && !rest) return false;
    std::string entryName;
    if (!FinishEntryName(ignorePath ? std::string(FileNameOf(folder.c_str())) : std::string(rest), entryName, true))
        return false;
    if (entryName.empty()) return true;
    return OpenEntry(target.zipFile, entryName.c_str(), modified, attributes) &&
           zipCloseFileInZip(Writer(target.zipFile)) == ZIP_OK;
}

// The items of a folder in listing order, without those whose name begins with ".".
// A folder that is not there holds nothing; one that cannot be read may, and is named
// as left out (false). The listing is read whole and closed at once, so a deep walk
// holds no listing open per level.
bool ListFolder(const std::string& folder, std::vector<Listed>& items) {
    items.clear();
    WIN32_FIND_DATAW item;
    const HANDLE found = FindFirstFileW(FileApiPath(folder + "\\*").c_str(), &item);
    const DWORD error = GetLastError();
    ScopedFind listing(found);
    if (!listing.valid()) {
        if (error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND) return true;
        LogLeftOut(folder);
        return false;
    }
    do {
        if (item.cFileName[0] != L'.') items.push_back(Listed{item.cFileName, item.dwFileAttributes, item.ftLastWriteTime});
    } while (FindNextFileW(listing.get(), &item));
    return true;
}

// A folder tree below an absolute source folder without trailing separator: each
// folder's entry, then its items in listing order, a subfolder's items right after its
// own entry. Walked with a list of pending levels rather than by recursion: a tree may
// be thousands of levels deep, far more than a thread's stack holds frames for. False
// when anything of it was left out.
bool AddTree(const Target& target, const std::string& root, bool ignorePath) {
    if (!AddFolderEntry(target, root, ignorePath)) return false;
    struct Level {
        std::vector<Listed> items;
        size_t next;        // the item to add next
        size_t pathLength;  // of the folder listed
    };
    std::vector<Level> levels(1);
    bool whole = ListFolder(root, levels.back().items);
    levels.back().next = 0;
    levels.back().pathLength = root.size();
    std::string path = root;
    while (!levels.empty()) {
        Level& level = levels.back();
        if (level.next == level.items.size()) {
            levels.pop_back();
            if (!levels.empty()) path.resize(levels.back().pathLength);
            continue;
        }
        const Listed& item = level.items[level.next++];
        std::string name;
        if (!ToAnsiPath(item.name.c_str(), name)) {
            // The narrow interface cannot name it.
            LogLeftOut(path + "\\" + Approximate(item.name.c_str()));
            whole = false;
            continue;
        }
        const std::string itemPath = path + "\\" + name;
        if (!(item.attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            if (AddNamedFile(target, itemPath, itemPath, ignorePath) == Added::kNo) {
                LogLeftOut(itemPath);
                whole = false;
            }
            continue;
        }
        // A link may lead back up the tree: it is never followed.
        if (item.attributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;
        if (!AddFolderEntry(target, itemPath, ignorePath, &item)) {
            whole = false;
            continue;
        }
        std::vector<Listed> items;
        if (!ListFolder(itemPath, items)) whole = false;
        if (items.empty()) continue;
        path = itemPath;
        levels.push_back(Level{std::move(items), 0, path.size()});  // level is not used after this
    }
    return whole;
}

#ifdef __i386__
extern "C" const void* const kZipperVtable[] asm("__ZTV6Zipper");
#else
extern "C" const void* const kZipperVtable[] asm("_ZTV6Zipper");
#endif

// A host that loads setup.exe as a library may call the constructor before ImageReady
// relocated the image; 32-bit code then stored the virtual table's stale address (the
// address is an immediate of the constructor's code). Stored again now: past the
// table's offset-to-top and type info, as the compiler stores it.
void RestoreVtablePointer(Zipper* object) {
    *reinterpret_cast<const void* const**>(static_cast<void*>(object)) = kZipperVtable + 2;
}

// The layout that the class's callers are compiled against: a virtual table pointer,
// then the archive handle, the root folder and the counters. Nothing may be added.
struct DescribedZipper {
    void* vtable;
    void* archive;
    char rootFolder[MAX_PATH + 1];
    Z_FileInfo statistics;
};
static_assert(sizeof(Zipper) == sizeof(DescribedZipper), "Zipper keeps its described fields and size");
static_assert(sizeof(Zipper) == (sizeof(void*) == 8 ? 296 : 284), "Zipper's size on both targets");

}  // namespace

Zipper::Zipper(const char* zipPath, const char* rootFolder, bool append)
    : m_zipFile(nullptr), m_szRootFolder(), m_info() {
    const bool ready = ImageReady();
    // Also after a failed preparation: the host destroys the object through this pointer.
    if (ImageRelocated()) RestoreVtablePointer(this);
    if (ready) OpenZip(zipPath, rootFolder, append);
}

Zipper::~Zipper() { CloseZip(); }

bool Zipper::OpenZip(const char* zipPath, const char* rootFolder, bool append) {
    if (!ImageReady()) return false;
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
    HoldDeflaterCache();
    BY_HANDLE_FILE_INFORMATION identity = {};
    if (IdentityOf(full, identity)) RememberArchive(m_zipFile, identity);
    if (root.empty()) {
        strcpy(m_szRootFolder, full);
        m_szRootFolder[FileNameOf(m_szRootFolder) - m_szRootFolder] = '\0';
    }
    UnterminatePath(m_szRootFolder);
    return true;
}

bool Zipper::CloseZip() {
    if (!ImageReady()) return false;
    m_szRootFolder[0] = '\0';
    if (!m_zipFile) return true;
    ForgetArchive(m_zipFile);
    const int result = zipClose(Writer(m_zipFile), nullptr);
    m_zipFile = nullptr;
    ReleaseDeflaterCache();
    return result == ZIP_OK;
}

void Zipper::GetFileInfo(Z_FileInfo& info) const {
    if (ImageReady()) info = m_info;
}

bool Zipper::AddFileToZip(const char* filePath, bool ignorePath) {
    if (!ImageReady() || !m_zipFile || !filePath) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(filePath), source)) return false;
    if (!ignorePath && strncmp(source, "..\\", 3) == 0) return false;
    const std::string given(source);
    if (!PrepareSourcePath(source)) return false;
    return AddNamedFile(Target{m_zipFile, m_info, m_szRootFolder}, given, source, ignorePath) == Added::kYes;
}

bool Zipper::AddFileToZip(const char* filePath, const char* archiveFolder) {
    if (!ImageReady() || !m_zipFile || !filePath) return false;
    if (!archiveFolder) archiveFolder = "";
    if (strchr(archiveFolder, ':')) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(filePath), source) || !PrepareSourcePath(source)) return false;
    std::string name = NormalisePath(archiveFolder);
    if (!name.empty() && !EndsWithSeparator(name.c_str())) name += '\\';
    name += FileNameOf(source);
    std::string entryName;
    if (!FinishEntryName(name, entryName)) return false;
    return AddDiskFile(m_zipFile, m_info, source, entryName, AttributesOf(source), kShareNothing, false) ==
           Added::kYes;
}

bool Zipper::AddFileToZip(const BYTE* bytes, DWORD size, const char* name) {
    if (!ImageReady() || !m_zipFile || !name || strchr(name, ':')) return false;
    if (!bytes && size > 0) return false;
    std::string entryName;
    if (!FinishEntryName(name, entryName)) return false;
    SYSTEMTIME now;
    GetSystemTime(&now);
    if (!OpenEntry(m_zipFile, entryName.c_str(), now, FILE_ATTRIBUTE_NORMAL)) return false;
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
    if (!ImageReady() || !m_zipFile || !folderPath) return false;
    char source[MAX_PATH];
    if (!CopyPath(NormalisePath(folderPath), source)) return false;
    if (!PrepareSourcePath(source)) {
        AddSaturating(m_info.nFolderCount, 1);
        return false;
    }
    UnterminatePath(source);
    return AddTree(Target{m_zipFile, m_info, m_szRootFolder}, source, ignorePath);
}

// zip_file and zip_folder: ZipBeside.cpp.

void Zipper::UnterminatePath(char* path) {
    if (ImageReady() && path) TrimTrailing(path);
}

void Zipper::PrepareZipPath(char* path) {
    if (ImageReady() && path) TrimPath(path);
}

bool Zipper::PrepareSourcePath(char* path) const {
    if (!ImageReady() || !path) return false;
    if (strchr(path, ':')) return true;
    const std::string joined = std::string(m_szRootFolder) + "\\" + path;
    char buffer[MAX_PATH];
    if (!CopyPath(joined, buffer)) return false;
    strcpy(path, buffer);
    return true;
}

bool Zipper::GetLastModified(const char* path, SYSTEMTIME& time) {
    if (!ImageReady()) {
        time = SYSTEMTIME();  // no memset: it is an import, and imports may be unbound
        return false;
    }
    return LastModified(path ? path : "", time);
}
