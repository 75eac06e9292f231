/*
 * Wraps C streams and answers questions about paths: a file's length, whether two paths name one
 * file, and how much physical memory is free. Each query has a Windows and a POSIX implementation,
 * and the preprocessor picks one. Nothing is shared between calls, and every handle a query opens
 * is closed before it returns.
 */
#include "file_system.h"

#include <cstring>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace lockwren {

bool StdFile::Open(const char* path, const char* mode, bool unbuffered) {
    m_file = std::fopen(path, mode);
    // setvbuf has to be called before any other operation on the stream; with _IONBF each fread
    // and fwrite goes to the system without a library buffer.
    if (m_file != nullptr && unbuffered) std::setvbuf(m_file, nullptr, _IONBF, 0);
    return m_file != nullptr;
}

// The result of remove is ignored, so removing a file that is absent is not reported.
void RemoveFile(const char* path) { std::remove(path); }

#ifdef _WIN32

namespace {

// Closes the handle on every return path of Identity, including when the information query fails.
class FileHandle {
public:
    explicit FileHandle(HANDLE handle) : m_handle(handle) {}
    ~FileHandle() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    FileHandle(const FileHandle&) = delete;
    FileHandle& operator=(const FileHandle&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// FILE_FLAG_BACKUP_SEMANTICS also lets directories be opened.
bool Identity(const char* path, BY_HANDLE_FILE_INFORMATION* info) {
    // No access rights asked: this works on files that others hold open.
    FileHandle file(CreateFileA(path, 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                nullptr, OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
    return file.get() != INVALID_HANDLE_VALUE && GetFileInformationByHandle(file.get(), info);
}

}  // namespace

// Reads the size without opening the file; high 1 and low 5 combine to 4294967301.
bool FileLength(const char* path, uint64_t* length) {
    WIN32_FILE_ATTRIBUTE_DATA data;
    if (!GetFileAttributesExA(path, GetFileExInfoStandard, &data)) return false;
    *length = static_cast<uint64_t>(data.nFileSizeHigh) << 32 | data.nFileSizeLow;
    return true;
}

bool SameFile(const char* first, const char* second) {
    // Equal text counts as the same file even when no such file exists.
    if (std::strcmp(first, second) == 0) return true;
    BY_HANDLE_FILE_INFORMATION a, b;
    // If either path cannot be opened, the answer is false.
    if (!Identity(first, &a) || !Identity(second, &b)) return false;
    // The volume serial and the 64-bit file index identify a file however it is spelled, including
    // through hard links.
    return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
           a.nFileIndexLow == b.nFileIndexLow;
}

uint64_t AvailablePhysicalMemory() {
    MEMORYSTATUSEX status;
    status.dwLength = sizeof status;
    // A failed query returns 0, and CheckMemory treats 0 as too little memory.
    if (!GlobalMemoryStatusEx(&status)) return 0;
    return status.ullAvailPhys;
}

#else

bool FileLength(const char* path, uint64_t* length) {
    struct stat info;
    if (stat(path, &info) != 0) return false;
    *length = static_cast<uint64_t>(info.st_size);
    return true;
}

bool SameFile(const char* first, const char* second) {
    if (std::strcmp(first, second) == 0) return true;
    struct stat a, b;
    if (stat(first, &a) != 0 || stat(second, &b) != 0) return false;
    // stat follows symbolic links, so a link and its target compare equal.
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

uint64_t AvailablePhysicalMemory() {
    // sysconf returns -1 when a value is unavailable, which the check below turns into 0; 1000
    // pages of 4096 bytes give 4096000.
    const long pages = sysconf(_SC_AVPHYS_PAGES);
    const long pageSize = sysconf(_SC_PAGESIZE);
    if (pages <= 0 || pageSize <= 0) return 0;
    return static_cast<uint64_t>(pages) * static_cast<uint64_t>(pageSize);
}

#endif

}  // namespace lockwren
