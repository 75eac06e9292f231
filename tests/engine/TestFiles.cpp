/*
 * Turns Unix paths from the environment into Z: paths, reads and writes whole files as raw bytes,
 * and walks a folder recursively into a map sorted by relative path.
 */
#include "TestFiles.h"

#include <windows.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "winutil/StringConv.h"

// Assumes Wine's Z: drive reaches the Unix root; for example "/tmp/w" becomes "Z:\tmp\w".
std::string FromUnixPath(const std::string& unixPath) {
    std::string path = "Z:" + unixPath;
    for (char& c : path)
        if (c == '/') c = '\\';
    return path;
}

std::string WorkFolder() {
    const char* work = getenv("KESTRANE_TEST_WORK");
    // When the variable is unset the result is "", so callers' paths such as
    // "\expected_agreement.utf16" fall back to the root of the current drive.
    return work ? FromUnixPath(work) : std::string();
}

std::wstring Wide(const std::string& ansi) {
    const std::unique_ptr<wchar_t[]> wide = AnsiToWide(ansi.c_str());
    // A failed conversion comes back as a null pointer and gives the empty string.
    return wide ? std::wstring(wide.get()) : std::wstring();
}

bool PathExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// A file that does not open has nothing to extract, so it reads as "".
std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

// trunc drops any previous content, so the file ends up holding exactly bytes.
void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

namespace {
// Skipping "." and ".." keeps the recursion from revisiting the folder itself or its parent; a
// folder holding sub\a.txt gives the keys "sub" and "sub\a.txt". A folder that cannot be listed
// adds nothing.
void Collect(const std::string& folder, const std::string& prefix, std::map<std::string, std::string>& out) {
    WIN32_FIND_DATAA entry;
    HANDLE listing = FindFirstFileA((folder + "\\*").c_str(), &entry);
    if (listing == INVALID_HANDLE_VALUE) return;
    do {
        const std::string name = entry.cFileName;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "\\" + name;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            out[prefix + name] = "<dir>";
            Collect(path, prefix + name + "\\", out);
        } else {
            out[prefix + name] = ReadBytes(path);
        }
    } while (FindNextFileA(listing, &entry));
    FindClose(listing);
}
}  // namespace

// A missing or empty folder gives an empty map.
std::map<std::string, std::string> Snapshot(const std::string& folder) {
    std::map<std::string, std::string> tree;
    Collect(folder, "", tree);
    return tree;
}
