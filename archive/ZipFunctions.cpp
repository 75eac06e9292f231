#include "archive/ZipFunctions.h"

#include <windows.h>

#include <memory>
#include <string>

#include "archive/ImageReady.h"
#include "archive/ZipBeside.h"
#include "archive/ZipPaths.h"
#include "archive/Zipper.h"
#include "winutil/FileUtil.h"
#include "winutil/StringConv.h"

namespace {

// A path in the ANSI code page; WideToAnsi refuses a character the code page lacks,
// which would otherwise name another file. Null stays null.
bool ExactAnsi(const wchar_t* text, std::unique_ptr<char[]>& out) {
    out = text ? WideToAnsi(text) : nullptr;
    return !text || out;
}

std::string FolderOf(const std::string& path) { return path.substr(0, FileNameOf(path.c_str()) - path.c_str()); }

bool Exists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Where an archive that is to be moved into destinationFolder is written first: beside
// its source under the usual name, or that name with "~N" added, whichever exists
// neither there nor in the destination folder, so that no file the caller did not
// name is replaced, here or there.
std::string FreshArchive(const std::string& usual, const std::string& destinationFolder) {
    const std::string folder = FolderOf(usual);
    const std::string stem = usual.substr(folder.size(), usual.size() - folder.size() - 4);  // without ".zip"
    for (int n = 0; n < 10000; ++n) {
        const std::string name = n == 0 ? stem + ".zip" : stem + "~" + std::to_string(n) + ".zip";
        if (!Exists(folder + name) && !Exists(destinationFolder + name)) return folder + name;
    }
    return std::string();
}

// The destination's full path, or "" when it has no file name to give the archive.
std::string FullDestination(const char* destination) {
    char full[MAX_PATH];
    if (!FullPathOf(NormalisePath(destination).c_str(), full) || !*FileNameOf(full)) return std::string();
    return full;
}

// Moves the archive just written into the destination's folder and names it after the
// destination's base name with ".zip" (replacing that file: the caller named it). On
// failure the archive is removed, wherever it got to.
bool MoveToDestination(const std::string& archive, const std::string& destination) {
    const std::string folder = FolderOf(destination);
    const std::string newName = ArchiveBeside(FileNameOf(destination.c_str()));
    const char* archiveName = FileNameOf(archive.c_str());
    std::string moved = archive;
    if (lstrcmpiA(FolderOf(archive).c_str(), folder.c_str()) != 0) {
        if (ShellMove(archive.c_str(), folder.c_str()) != 0) {
            DeleteFileA(archive.c_str());
            return false;
        }
        moved = folder + archiveName;
    }
    if (lstrcmpiA(archiveName, newName.c_str()) == 0) return true;
    // The shell will not rename onto an existing file.
    const std::string renamed = folder + newName;
    const DWORD existing = GetFileAttributesA(renamed.c_str());
    const bool cleared = existing == INVALID_FILE_ATTRIBUTES ||
                         (!(existing & FILE_ATTRIBUTE_DIRECTORY) && DeleteFileA(renamed.c_str()));
    if (cleared && ShellRename(moved.c_str(), newName.c_str())) return true;
    DeleteFileA(moved.c_str());
    return false;
}

// Writes the archive with write(archive path): beside the source under its usual
// name without a destination; with one, under a fresh name, then moved there. An
// archive with something left out is moved all the same (nothing is rolled back) and
// the call fails; only one that could not be written at all is removed.
template <typename Write>
bool ZipTo(const std::string& usual, const char* destination, Write write) {
    if (usual.empty()) return false;
    if (!destination) return write(usual) == Zipped::kWhole;
    const std::string target = FullDestination(destination);
    if (target.empty()) return false;
    const std::string archive = FreshArchive(usual, FolderOf(target));
    if (archive.empty()) return false;
    const Zipped zipped = write(archive);
    if (zipped == Zipped::kNot) {
        DeleteFileA(archive.c_str());
        return false;
    }
    return MoveToDestination(archive, target) && zipped == Zipped::kWhole;
}

__attribute__((noinline)) bool ZipFile(const char* filePath, const char* destination) {
    const std::string file = ExistingFile(filePath);
    if (file.empty()) return false;
    return ZipTo(ArchiveBeside(file.c_str()), destination,
                 [&](const std::string& archive) { return ZipFileInto(file, archive); });
}

__attribute__((noinline)) bool ZipFolder(const char* folderPath, bool ignorePath, const char* destination) {
    const std::string folder = ExistingFolder(folderPath);
    if (folder.empty()) return false;
    return ZipTo(FolderArchive(folder), destination,
                 [&](const std::string& archive) { return ZipFolderInto(folder, ignorePath, archive); });
}

__attribute__((noinline)) bool ZipAddFile(const char* zipPath, const char* filePath) {
    if (!zipPath || !filePath) return false;
    // Creating the archive would empty the very file it is to hold. A relative file
    // path is read from the archive's folder.
    char archive[MAX_PATH];
    if (!FullPathOf(NormalisePath(zipPath).c_str(), archive)) return false;
    std::string source = NormalisePath(filePath);
    if (source.find(':') == std::string::npos)
        source = std::string(static_cast<const char*>(archive), FileNameOf(archive)) + source;
    if (SameFile(archive, source.c_str())) return false;
    Zipper zipper;
    if (!zipper.OpenZip(zipPath, nullptr, false)) return false;
    const bool added = zipper.AddFileToZip(filePath, false);
    return zipper.CloseZip() && added;
}

__attribute__((noinline)) bool ZipAddFolder(const char* zipPath, const char* folderPath, bool ignorePath) {
    if (!zipPath || !folderPath) return false;
    Zipper zipper;
    if (!zipper.OpenZip(zipPath, nullptr, false)) return false;
    const bool added = zipper.AddFolderToZip(folderPath, ignorePath);
    return zipper.CloseZip() && added;
}

}  // namespace

// Every export makes the image ready first (setup.exe may be loaded as a library); the
// work is kept out of line so that none of its code runs before that.

bool zip_file(const char* filePath, const char* destination) {
    return ImageReady() && ZipFile(filePath, destination);
}

bool zip_folder(const char* folderPath, bool ignorePath, const char* destination) {
    return ImageReady() && ZipFolder(folderPath, ignorePath, destination);
}

bool zip_add_file(const char* zipPath, const char* filePath) { return ImageReady() && ZipAddFile(zipPath, filePath); }

bool zip_add_folder(const char* zipPath, const char* folderPath, bool ignorePath) {
    return ImageReady() && ZipAddFolder(zipPath, folderPath, ignorePath);
}

bool zip_file(const wchar_t* filePath, const wchar_t* destination) {
    if (!ImageReady()) return false;
    std::unique_ptr<char[]> file, target;
    if (!ExactAnsi(filePath, file) || !ExactAnsi(destination, target)) return false;
    return zip_file(file.get(), target.get());
}

bool zip_folder(const wchar_t* folderPath, bool ignorePath, const wchar_t* destination) {
    if (!ImageReady()) return false;
    std::unique_ptr<char[]> folder, target;
    if (!ExactAnsi(folderPath, folder) || !ExactAnsi(destination, target)) return false;
    return zip_folder(folder.get(), ignorePath, target.get());
}

bool zip_add_file(const wchar_t* zipPath, const wchar_t* filePath) {
    if (!ImageReady()) return false;
    std::unique_ptr<char[]> archive, file;
    if (!ExactAnsi(zipPath, archive) || !ExactAnsi(filePath, file)) return false;
    return zip_add_file(archive.get(), file.get());
}

bool zip_add_folder(const wchar_t* zipPath, const wchar_t* folderPath, bool ignorePath) {
    if (!ImageReady()) return false;
    std::unique_ptr<char[]> archive, folder;
    if (!ExactAnsi(zipPath, archive) || !ExactAnsi(folderPath, folder)) return false;
    return zip_add_folder(archive.get(), folder.get(), ignorePath);
}
