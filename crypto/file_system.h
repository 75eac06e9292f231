// The few file-system facts the file operations need, on narrow paths (the ANSI code
// page on Windows): lengths beyond 32 bits, file identity, free memory.
#pragma once

#include <cstdint>
#include <cstdio>

namespace lockwren {

// Owns one C stream; closes it when it goes out of scope.
class StdFile {
public:
    StdFile() : m_file(nullptr) {}
    ~StdFile();
    StdFile(const StdFile&) = delete;
    StdFile& operator=(const StdFile&) = delete;

    // Opens path; with unbuffered set, reads and writes go straight to the caller's buffer.
    bool Open(const char* path, const char* mode, bool unbuffered);
    FILE* get() const { return m_file; }
    // Closes now; false when the stream reported an error or the close failed.
    bool Close();

private:
    FILE* m_file;
};

// Length of an existing file; false when it cannot be found.
bool FileLength(const char* path, uint64_t* length);
// True when both paths name one existing file (same device and file number), or are
// the same text.
bool SameFile(const char* first, const char* second);
// Physical memory the system reports as available, in bytes.
uint64_t AvailablePhysicalMemory();
void RemoveFile(const char* path);

}  // namespace lockwren
