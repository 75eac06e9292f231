/*
 * Keeps named files as byte vectors in one static map and hands the file operations FILE streams
 * over them: StdFile::Open wraps a Cursor, a file pointer plus a position, in glibc's fopencookie
 * with the four Cursor callbacks. Create, Get and Clear let the fuzz target fill the source and
 * inspect the destination around each call. The lockwren functions answer file length, identity,
 * available memory and removal from the same map.
 */
#include "memory_files.h"

#include <cstring>
#include <map>

#include "file_system.h"

namespace memory_files {

namespace {

// std::map keeps references to its values valid across inserts, so a Cursor's pointer survives
// other files being created.
std::map<std::string, Bytes>& Files() {
    static std::map<std::string, Bytes> files;
    return files;
}

// One open stream: a position in a file of the table.
struct Cursor {
    Bytes* file;
    size_t position;
};

ssize_t CursorRead(void* cookie, char* out, size_t size) {
    Cursor* c = static_cast<Cursor*>(cookie);
    // A position past the end, reachable after a seek, reads as zero bytes, that is end of file.
    const size_t left = c->position < c->file->size() ? c->file->size() - c->position : 0;
    const size_t n = size < left ? size : left;
    if (n > 0) std::memcpy(out, c->file->data() + c->position, n);
    c->position += n;
    return static_cast<ssize_t>(n);
}

ssize_t CursorWrite(void* cookie, const char* data, size_t size) {
    Cursor* c = static_cast<Cursor*>(cookie);
    // Writing past the end grows the file, zero-filling any gap.
    if (c->file->size() < c->position + size) c->file->resize(c->position + size);
    std::memcpy(c->file->data() + c->position, data, size);
    c->position += size;
    return static_cast<ssize_t>(size);
}

int CursorSeek(void* cookie, off64_t* offset, int whence) {
    Cursor* c = static_cast<Cursor*>(cookie);
    const off64_t base = whence == SEEK_SET ? 0
                         : whence == SEEK_CUR ? static_cast<off64_t>(c->position)
                                              : static_cast<off64_t>(c->file->size());
    // A target before offset 0 is refused; otherwise the new position is reported back through
    // offset.
    if (base + *offset < 0) return -1;
    c->position = static_cast<size_t>(base + *offset);
    *offset = static_cast<off64_t>(c->position);
    return 0;
}

// Frees only the cursor; the bytes stay in the map.
int CursorClose(void* cookie) {
    delete static_cast<Cursor*>(cookie);
    return 0;
}

}  // namespace

Bytes& Create(const std::string& path) {
    // Reuses an existing entry of that name, emptied.
    Bytes& file = Files()[path];
    file.clear();
    return file;
}

const Bytes* Get(const std::string& path) {
    const auto found = Files().find(path);
    return found == Files().end() ? nullptr : &found->second;
}

void Clear() { Files().clear(); }

}  // namespace memory_files

namespace lockwren {

using memory_files::Bytes;
using memory_files::Cursor;

// Modes "rb", "wb" and "ab", as the file operations use them.
bool StdFile::Open(const char* path, const char* mode, bool) {
    auto& files = memory_files::Files();
    Bytes* file = nullptr;
    // "r" fails on an unknown name, "w" creates or truncates, and "a" creates if needed and starts
    // at the end.
    if (mode[0] == 'r') {
        const auto found = files.find(path);
        if (found == files.end()) return false;
        file = &found->second;
    } else {
        file = &files[path];
        if (mode[0] == 'w') file->clear();
    }
    Cursor* cursor = new Cursor{file, mode[0] == 'a' ? file->size() : 0};
    const cookie_io_functions_t io = {memory_files::CursorRead, memory_files::CursorWrite,
                                      memory_files::CursorSeek, memory_files::CursorClose};
    m_file = fopencookie(cursor, mode, io);
    // When fopencookie fails CursorClose never runs, so the cursor is freed here.
    if (m_file == nullptr) delete cursor;
    return m_file != nullptr;
}

bool FileLength(const char* path, uint64_t* length) {
    const memory_files::Bytes* file = memory_files::Get(path);
    if (file == nullptr) return false;
    *length = file->size();
    return true;
}

// Only identical spellings count as the same file.
bool SameFile(const char* first, const char* second) { return std::strcmp(first, second) == 0; }

// Always reports 4 GiB.
uint64_t AvailablePhysicalMemory() { return uint64_t(1) << 32; }

void RemoveFile(const char* path) { memory_files::Files().erase(path); }

}  // namespace lockwren
