#include "engine/InstallCheck.h"

#include <windows.h>

#include <cwchar>
#include <memory>

#include "archive/Unzipper.h"
#include "framework/Handles.h"
#include "winutil/StringConv.h"

namespace {

struct FindCloser {
    void operator()(HANDLE handle) const { FindClose(handle); }
};
using FindHandle = std::unique_ptr<void, FindCloser>;

// Opening a file for delete access without sharing is refused exactly when another
// process has it open, as the delete itself would be; the flag of a read-only file
// stands in no one's way (the emptying clears it).
bool CanDeleteNow(const std::wstring& path) {
    ScopedHandle file(CreateFileW(path.c_str(), DELETE, 0, nullptr, OPEN_EXISTING,
                                  FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    return file.valid();
}

// Walks the tree as DeleteDirectory will: links are not followed. Adds up the bytes
// the emptying frees; names the first file that cannot go.
bool AllDeletable(const std::wstring& folder, unsigned long long& freed, std::wstring& blocked) {
    WIN32_FIND_DATAW entry;
    FindHandle listing(FindFirstFileW((folder + L"\\*.*").c_str(), &entry));
    if (listing.get() == INVALID_HANDLE_VALUE) {
        listing.release();
        return true;  // nothing listed, nothing to delete
    }
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        const std::wstring child = folder + L"\\" + entry.cFileName;
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) continue;  // only the link goes
        if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
            if (!AllDeletable(child, freed, blocked)) return false;
            continue;
        }
        if (!CanDeleteNow(child)) {
            blocked = child;
            return false;
        }
        freed += (static_cast<unsigned long long>(entry.nFileSizeHigh) << 32) | entry.nFileSizeLow;
    } while (FindNextFileW(listing.get(), &entry));
    return true;
}

}  // namespace

bool CheckInstallCanSucceed(const std::string& archive, const std::wstring& installDir,
                            const std::string& narrowInstallDir, std::wstring& cause) {
    Unzipper zip;
    if (!zip.OpenZip(archive.c_str())) {
        cause = L"***check: " + ToWide(archive.c_str()) + L" does not open";
        return false;
    }
    UnzipCheck entries;
    if (!zip.CheckAll(narrowInstallDir.c_str(), false, entries)) {
        cause = entries.szFailedEntry[0]
                    ? L"***check: entry " + ToWide(entries.szFailedEntry) + L" refused"
                    : L"***check: the directory of " + ToWide(archive.c_str()) + L" does not read to its end";
        return false;
    }
    zip.CloseZip();

    unsigned long long freed = 0;
    std::wstring blocked;
    if (!AllDeletable(installDir.substr(0, installDir.find_last_not_of(L'\\') + 1), freed, blocked)) {
        cause = L"***check: " + blocked + L" is in use";
        return false;
    }

    // The old files make room as they go.
    ULARGE_INTEGER available = {};
    if (!GetDiskFreeSpaceExW(installDir.c_str(), &available, nullptr, nullptr) &&
        !GetDiskFreeSpaceExW(installDir.substr(0, 3).c_str(), &available, nullptr, nullptr)) {
        cause = L"***check: free space of the install folder unknown";
        return false;
    }
    if (available.QuadPart + freed < entries.qwTotalSize) {
        cause = L"***check: no room: " + std::to_wstring(entries.qwTotalSize) + L" bytes needed, " +
                std::to_wstring(available.QuadPart + freed) + L" free";
        return false;
    }
    return true;
}
