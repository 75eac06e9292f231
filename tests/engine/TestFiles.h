// File helpers of the engine and archive tests: the test's work folder as Wine sees
// it, narrow paths made wide, whole-file reads and writes, and snapshots of folder trees.
#pragma once

#include <map>
#include <string>

// KESTRANE_TEST_WORK as a Windows path ("Z:\...").
std::string WorkFolder();
// A Unix path as Wine reaches it.
std::string FromUnixPath(const std::string& unixPath);
// A narrow string of the active code page as UTF-16; "" when it does not convert.
std::wstring Wide(const std::string& ansi);

bool PathExists(const std::string& path);
std::string ReadBytes(const std::string& path);
void WriteBytes(const std::string& path, const std::string& bytes);

// Every file and folder below folder: relative path -> content ("<dir>" for folders).
std::map<std::string, std::string> Snapshot(const std::string& folder);
