/*
 * Resolves a path to an existing file or folder, derives the archive name beside it, and writes
 * that archive through a fresh Zipper. The result is graded by Outcome from two facts: whether the
 * add succeeded and whether the close succeeded. The static Zipper::zip_file and
 * Zipper::zip_folder call ImageReady before anything else, and count only a whole archive as
 * success.
 */
#include "archive/ZipBeside.h"

#include <windows.h>

#include "archive/ImageReady.h"
#include "archive/ZipPaths.h"
#include "archive/Zipper.h"

namespace {

std::string FullPath(const char* path) {
    char full[MAX_PATH];
    if (!path || !FullPathOf(NormalisePath(path).c_str(), full)) return std::string();
    TrimTrailing(full);
    return full;
}

// A failed close outranks the add. For example, (added true, closed false) gives kNot, while
// (added false, closed true) gives kPartly.
Zipped Outcome(bool added, bool closed) {
    if (!closed) return Zipped::kNot;
    return added ? Zipped::kWhole : Zipped::kPartly;
}

}  // namespace

std::string ExistingFile(const char* path) {
    const std::string full = FullPath(path);
    const DWORD attributes = GetFileAttributesA(full.c_str());
    // A missing source would only cost an archive of the same name its content.
    if (full.empty() || attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return full;
}

std::string ExistingFolder(const char* path) {
    const std::string full = FullPath(path);
    const DWORD attributes = GetFileAttributesA(full.c_str());
    if (full.empty() || attributes == INVALID_FILE_ATTRIBUTES || !(attributes & FILE_ATTRIBUTE_DIRECTORY))
        return std::string();
    return full;
}

std::string FolderArchive(const std::string& folder) {
    // A drive's root has no name to give its archive.
    if (!*FileNameOf(folder.c_str())) return std::string();
    return folder + ".zip";
}

Zipped ZipFileInto(const std::string& file, const std::string& archive) {
    // The SameFile check comes before OpenZip, so the source is never the file opened as the
    // archive being written.
    if (archive.empty() || SameFile(file.c_str(), archive.c_str())) return Zipped::kNot;
    Zipper zipper;
    if (!zipper.OpenZip(archive.c_str(), nullptr, false)) return Zipped::kNot;
    const bool added = zipper.AddFileToZip(file.c_str(), false);
    return Outcome(added, zipper.CloseZip());
}

Zipped ZipFolderInto(const std::string& folder, bool ignorePath, const std::string& archive) {
    if (archive.empty()) return Zipped::kNot;
    Zipper zipper;
    if (!zipper.OpenZip(archive.c_str(), folder.c_str(), false)) return Zipped::kNot;
    const bool added = zipper.AddFolderToZip(folder.c_str(), ignorePath);
    return Outcome(added, zipper.CloseZip());
}

bool Zipper::zip_file(const char* filePath) {
    if (!ImageReady()) return false;
    const std::string file = ExistingFile(filePath);
    // Whatever kPartly left on disk stays there, but the call still fails.
    return !file.empty() && ZipFileInto(file, ArchiveBeside(file.c_str())) == Zipped::kWhole;
}

bool Zipper::zip_folder(const char* folderPath, bool ignorePath) {
    if (!ImageReady()) return false;
    const std::string folder = ExistingFolder(folderPath);
    return !folder.empty() && ZipFolderInto(folder, ignorePath, FolderArchive(folder)) == Zipped::kWhole;
}
