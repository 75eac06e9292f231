#include "engine/InstallCheck.h"

#include <windows.h>

#include <cwchar>

#include "archive/Unzipper.h"
#include "framework/Handles.h"
#include "winutil/StringConv.h"

namespace {

// NtSetInformationFile with FileDispositionInformation: on every system from XP on,
// where SetFileInformationByHandle is not.
using SetInformationFile = LONG(NTAPI*)(HANDLE, void* ioStatus, void* information, ULONG length, int infoClass);
const int kFileDispositionInformation = 13;

struct IoStatus {
    union {
        LONG status;
        void* pointer;
    };
    ULONG_PTR information;
};

bool MarkForDeletion(HANDLE file, bool deleteIt) {
    static const auto setInformation = reinterpret_cast<SetInformationFile>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "NtSetInformationFile")));
    if (!setInformation) return false;
    IoStatus status{};
    BOOLEAN disposition = deleteIt ? TRUE : FALSE;
    return setInformation(file, &status, &disposition, sizeof disposition, kFileDispositionInformation) >= 0;
}

// The mark is taken back at once; the handle shares everything, so no other program
// is kept from its file meanwhile.
bool MarkAndUnmark(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), DELETE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                  nullptr, OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return false;
    if (!MarkForDeletion(file.get(), true)) return false;
    return MarkForDeletion(file.get(), false);
}

// A read-only file refuses the mark whoever uses it; the removal clears the flag, so
// the test does too, and puts it back.
bool CanDeleteNow(const std::wstring& path, DWORD attributes) {
    if (!(attributes & FILE_ATTRIBUTE_READONLY)) return MarkAndUnmark(path);
    if (!SetFileAttributesW(path.c_str(), attributes & ~FILE_ATTRIBUTE_READONLY)) return false;
    const bool deletable = MarkAndUnmark(path);
    SetFileAttributesW(path.c_str(), attributes);
    return deletable;
}

bool VolumeOf(const std::wstring& folder, std::wstring& root) {
    wchar_t volume[MAX_PATH + 1] = {};
    if (!GetVolumePathNameW(folder.c_str(), volume, MAX_PATH)) return false;
    root = volume;
    return true;
}

// The allocation unit of the folder's volume. Some systems answer only for the
// volume's root.
bool ClusterSizeOf(const std::wstring& folder, unsigned long long& cluster) {
    DWORD sectorsPerCluster = 0, bytesPerSector = 0, freeClusters = 0, clusters = 0;
    std::wstring root;
    if (!GetDiskFreeSpaceW(folder.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters) &&
        !(VolumeOf(folder, root) &&
          GetDiskFreeSpaceW(root.c_str(), &sectorsPerCluster, &bytesPerSector, &freeClusters, &clusters)))
        return false;
    cluster = static_cast<unsigned long long>(sectorsPerCluster) * bytesPerSector;
    return cluster > 0;
}

// Clusters the unpacked tree takes: every file at least one (an empty one too, and
// small ones that some file systems keep in their directory), every folder entry one.
unsigned long long ClustersOfTree(Unzipper& zip, unsigned long long cluster) {
    unsigned long long total = 0;
    UnzipEntryInfo info;
    for (bool more = zip.GotoFirstEntry(); more; more = zip.GotoNextEntry()) {
        if (!zip.GetEntryInfo(info)) break;
        const unsigned long long size = info.bFolder ? 0 : info.dwUncompressedSize;
        total += size == 0 ? 1 : (size + cluster - 1) / cluster;
    }
    return total;
}

}  // namespace

bool CheckInstallCanSucceed(const std::string& archive, const std::wstring& volumeFolder,
                            const std::string& narrowFolder, std::wstring& cause) {
    Unzipper zip;
    if (!zip.OpenZip(archive.c_str())) {
        cause = L"***check: " + ToWide(archive.c_str()) + L" does not open";
        return false;
    }
    UnzipCheck entries;
    if (!zip.CheckAll(narrowFolder.c_str(), false, entries)) {
        cause = entries.szFailedEntry[0]
                    ? L"***check: entry " + ToWide(entries.szFailedEntry) + L" refused"
                    : L"***check: the directory of " + ToWide(archive.c_str()) + L" does not read to its end";
        return false;
    }

    ULARGE_INTEGER available = {};
    unsigned long long cluster = 0;
    if (!GetDiskFreeSpaceExW(volumeFolder.c_str(), &available, nullptr, nullptr) ||
        !ClusterSizeOf(volumeFolder, cluster)) {
        cause = L"***check: free space of the install folder unknown";
        return false;
    }
    const unsigned long long needed = ClustersOfTree(zip, cluster);
    zip.CloseZip();
    const unsigned long long free = available.QuadPart / cluster;
    if (free < needed) {
        cause = L"***check: no room: " + std::to_wstring(needed) + L" clusters of " + std::to_wstring(cluster) +
                L" bytes needed, " + std::to_wstring(free) + L" free";
        return false;
    }
    return true;
}

bool TreeDeletableNow(const std::wstring& folder, std::wstring& blocked) {
    WIN32_FIND_DATAW entry;
    ScopedFind listing(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (!listing.valid()) return true;  // nothing listed, nothing to delete
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        const std::wstring child = folder + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // only the link goes
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!TreeDeletableNow(child, blocked)) return false;
            continue;
        }
        if (!CanDeleteNow(child, entry.dwFileAttributes)) {
            blocked = child;
            return false;
        }
    } while (FindNextFileW(listing.get(), &entry));
    return true;
}
