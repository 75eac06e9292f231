#include "archive/ZipFunctions.h"

#include <windows.h>

#include <memory>
#include <string>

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

// Moves the written archive into the destination's folder and names it after the
// destination's base name with ".zip".
bool MoveToDestination(const std::string& archive, const char* destination) {
    if (!destination) return true;
    char full[MAX_PATH];
    if (!FullPathOf(NormalisePath(destination).c_str(), full)) return false;
    const char* destinationName = FileNameOf(full);
    const std::string newName = ArchiveBeside(destinationName);
    if (newName.empty()) return false;
    const std::string folder(static_cast<const char*>(full), destinationName);
    const char* archiveName = FileNameOf(archive.c_str());
    const std::string moved = folder + archiveName;
    if (lstrcmpiA(std::string(archive.c_str(), archiveName).c_str(), folder.c_str()) != 0) {
        // The move would silently replace a file of the archive's name that the caller
        // never named.
        if (GetFileAttributesA(moved.c_str()) != INVALID_FILE_ATTRIBUTES && lstrcmpiA(archiveName, newName.c_str()) != 0)
            return false;
        if (ShellMove(archive.c_str(), folder.c_str()) != 0) return false;
    }
    if (lstrcmpiA(archiveName, newName.c_str()) == 0) return true;
    // The shell will not rename onto an existing file; the caller named it to be replaced.
    const std::string renamed = folder + newName;
    const DWORD existing = GetFileAttributesA(renamed.c_str());
    if (existing != INVALID_FILE_ATTRIBUTES &&
        ((existing & FILE_ATTRIBUTE_DIRECTORY) || !DeleteFileA(renamed.c_str())))
        return false;
    return ShellRename(moved.c_str(), newName.c_str());
}

std::string ArchiveOfFile(const char* filePath) {
    char full[MAX_PATH];
    if (!FullPathOf(NormalisePath(filePath).c_str(), full)) return std::string();
    return ArchiveBeside(full);
}

std::string ArchiveOfFolder(const char* folderPath) {
    char full[MAX_PATH];
    if (!FullPathOf(NormalisePath(folderPath).c_str(), full)) return std::string();
    std::string folder(full);
    while (!folder.empty() && EndsWithSeparator(folder.c_str())) folder.pop_back();
    return folder + ".zip";
}

}  // namespace

bool zip_file(const char* filePath, const char* destination) {
    if (!Zipper::zip_file(filePath)) return false;
    return MoveToDestination(ArchiveOfFile(filePath), destination);
}

bool zip_folder(const char* folderPath, bool ignorePath, const char* destination) {
    if (!Zipper::zip_folder(folderPath, ignorePath)) return false;
    return MoveToDestination(ArchiveOfFolder(folderPath), destination);
}

bool zip_add_file(const char* zipPath, const char* filePath) {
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

bool zip_add_folder(const char* zipPath, const char* folderPath, bool ignorePath) {
    if (!zipPath || !folderPath) return false;
    Zipper zipper;
    if (!zipper.OpenZip(zipPath, nullptr, false)) return false;
    const bool added = zipper.AddFolderToZip(folderPath, ignorePath);
    return zipper.CloseZip() && added;
}

bool zip_file(const wchar_t* filePath, const wchar_t* destination) {
    std::unique_ptr<char[]> file, target;
    if (!ExactAnsi(filePath, file) || !ExactAnsi(destination, target)) return false;
    return zip_file(file.get(), target.get());
}

bool zip_folder(const wchar_t* folderPath, bool ignorePath, const wchar_t* destination) {
    std::unique_ptr<char[]> folder, target;
    if (!ExactAnsi(folderPath, folder) || !ExactAnsi(destination, target)) return false;
    return zip_folder(folder.get(), ignorePath, target.get());
}

bool zip_add_file(const wchar_t* zipPath, const wchar_t* filePath) {
    std::unique_ptr<char[]> archive, file;
    if (!ExactAnsi(zipPath, archive) || !ExactAnsi(filePath, file)) return false;
    return zip_add_file(archive.get(), file.get());
}

bool zip_add_folder(const wchar_t* zipPath, const wchar_t* folderPath, bool ignorePath) {
    std::unique_ptr<char[]> archive, folder;
    if (!ExactAnsi(zipPath, archive) || !ExactAnsi(folderPath, folder)) return false;
    return zip_add_folder(archive.get(), folder.get(), ignorePath);
}
