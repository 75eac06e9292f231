// A drive C: in memory behind the Win32 stand-in (standin/windows.h) and behind
// minizip's file layer, so that the archive reader runs on Linux without touching a
// disk. Paths are narrow, code page 936, compared ignoring the case of ASCII letters.
#pragma once

#include <windows.h>

#include <cstdint>
#include <map>
#include <string>

namespace memory_disk {

struct Node {
    std::string path;  // as it was created
    bool folder;
    DWORD attributes;
    std::string data;
    FILETIME created, accessed, written;
    DWORD index;
};

// An empty drive: the root folder C:\ only. The current folder is C:\ too.
void Reset();
void PutFolder(const std::string& path);
void PutFile(const std::string& path, const uint8_t* data, size_t size);
// Every folder and file, by the folded full path.
const std::map<std::string, Node>& Nodes();
// Handles still open: a leak the caller should have closed.
size_t OpenHandles();

}  // namespace memory_disk
