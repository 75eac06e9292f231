// The file layer of the file operations over named files in memory, for the fuzz
// target: it replaces file_system.cpp, so each input costs no system call. What it does
// not prove: the real fopen/stat/remove calls and the identity check between two paths
// (here the same name is the same file, nothing else).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace memory_files {

using Bytes = std::vector<uint8_t>;

// An empty file of that name, to be filled by the caller.
Bytes& Create(const std::string& path);
// Null when no such file.
const Bytes* Get(const std::string& path);
void Clear();

}  // namespace memory_files
