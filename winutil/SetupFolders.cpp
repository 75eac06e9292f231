/*
 * Creates, reads, finds and removes setup's working folders through a marker file at each folder's
 * top. The marker holds a heading line, a run line with the run's start time in hex and its
 * process id, and optionally a replaced line. WriteSetupMarker creates the marker and
 * MarkSetupFolderReplaced appends to it. FindSetupFolders, RemoveSetupFolder and
 * MarkSetupFolderReplaced accept a folder only through CarriesSetupMarker: a real folder whose
 * marker is a plain file with the heading and a run line that parses. RemoveSetupFolder empties a
 * folder and deletes its marker last.
 */
#include "winutil/SetupFolders.h"

#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "framework/Handles.h"
#include "winutil/FileUtil.h"

const wchar_t kSetupMarkerName[] = L"~kestrane.setup";

namespace {

// The first line of every marker; the run follows on the second, and "replaced" on the
// third once an old install may go.
const char kMarkerHeading[] = "Kestrane setup folder\r\n";
const char kReplacedLine[] = "replaced\r\n";
// Upper bound both for reading a marker and for formatting one. The heading, run line and replaced
// line together fit well below it.
const DWORD kMarkerMaxBytes = 256;

bool IsRealFolder(DWORD attributes) {
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) &&
           !(attributes & FILE_ATTRIBUTE_REPARSE_POINT);
}

std::wstring MarkerOf(const std::wstring& folder) { return folder + L"\\" + kSetupMarkerName; }

// The marker's text when it is a plain file of ours; empty otherwise.
std::string ReadMarker(const std::wstring& folder) {
    const std::wstring marker = MarkerOf(folder);
    const DWORD attributes = GetFileAttributesW(marker.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES ||
        (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
        return std::string();
    // FILE_FLAG_OPEN_REPARSE_POINT opens a link that appeared after the attribute check as the
    // link itself, so the text of the file it points to is never read.
    ScopedHandle file(CreateFileW(marker.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_OPEN_REPARSE_POINT, nullptr));
    if (!file.valid()) return std::string();
    char text[kMarkerMaxBytes + 1] = {};
    DWORD read = 0;
    // A single read of at most 256 bytes. Anything past that is never seen.
    if (!ReadFile(file.get(), text, kMarkerMaxBytes, &read, nullptr)) return std::string();
    const std::string content(text, read);
    // A file without the exact heading is the user's, not setup's, and reads as empty. Every
    // caller treats empty as "not ours".
    return content.compare(0, sizeof kMarkerHeading - 1, kMarkerHeading) == 0 ? content : std::string();
}

bool ParseRun(const std::string& marker, unsigned long long& run, bool& replaced) {
    unsigned long long started = 0;
    unsigned long pid = 0;
    int used = 0;
    // Parsing starts right after the heading. used receives the number of characters the run line
    // consumed, so the replaced line is looked for exactly where the run line ends.
    if (std::sscanf(marker.c_str() + sizeof kMarkerHeading - 1, "run %llx %lu\r\n%n", &started, &pid, &used) != 2 ||
        used == 0)
        return false;
    run = started;
    // Only a marker that ends in exactly "replaced\r\n" right after the run line counts as
    // replaced.
    replaced = marker.compare(sizeof kMarkerHeading - 1 + used, std::string::npos, kReplacedLine) == 0;
    return true;
}

bool WriteMarker(const std::wstring& folder, const std::string& text, DWORD disposition) {
    // With sharing set to 0 no one else can open the marker while it is written. CREATE_NEW fails
    // when a marker already stands there, and TRUNCATE_EXISTING fails when none does.
    ScopedHandle file(CreateFileW(MarkerOf(folder).c_str(), GENERIC_WRITE, 0, nullptr, disposition,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    DWORD written = 0;
    if (WriteFile(file.get(), text.data(), static_cast<DWORD>(text.size()), &written, nullptr) &&
        written == text.size())
        return true;
    // The handle is closed first, since it was opened without delete sharing. The delete then
    // leaves no half-written marker behind.
    file.reset();
    DeleteFileW(MarkerOf(folder).c_str());
    return false;
}

bool StartsWithNoCase(const std::wstring& text, const std::wstring& prefix) {
    return text.size() >= prefix.size() &&
           CompareStringW(LOCALE_INVARIANT, NORM_IGNORECASE, text.c_str(), static_cast<int>(prefix.size()),
                          prefix.c_str(), static_cast<int>(prefix.size())) == CSTR_EQUAL;
}

void RemoveEntry(const std::wstring& path, DWORD attributes) {
    const bool isFolder = (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // A link is deleted itself and never entered, so nothing it points to is touched.
    if (attributes & FILE_ATTRIBUTE_REPARSE_POINT) {
        // Some file systems only let a folder link go as a file.
        if (!isFolder || !RemoveDirectoryW(path.c_str())) DeleteFileW(path.c_str());
    } else if (isFolder) {
        DeleteDirectory(path.c_str(), true);
    } else {
        DeleteFileClearingReadOnly(path.c_str(), attributes);
    }
}

// Calls visit for every entry at the top of folder but "." and "..".
template <typename Visit>
bool ForEachEntry(const std::wstring& folder, Visit visit) {
    WIN32_FIND_DATAW entry;
    ScopedFind listing(FindFirstFileW((folder + L"\\*").c_str(), &entry));
    if (!listing.valid()) return false;
    do {
        if (wcscmp(entry.cFileName, L".") == 0 || wcscmp(entry.cFileName, L"..") == 0) continue;
        // Returning false from visit stops the listing. The result still reports only whether the
        // folder could be listed.
        if (!visit(entry)) break;
    } while (FindNextFileW(listing.get(), &entry));
    return true;
}

}  // namespace

SetupRun::SetupRun() : started(0), pid(GetCurrentProcessId()) {
    FILETIME now{};
    GetSystemTimeAsFileTime(&now);
    // A FILETIME counts 100-nanosecond ticks, so a later run gets a larger value and the folders
    // of several runs sort by it.
    started = (static_cast<unsigned long long>(now.dwHighDateTime) << 32) | now.dwLowDateTime;
}

std::wstring SetupFolderName(const std::wstring& install, SetupFolderKind kind, int attempt) {
    std::wstring name = install + (kind == SetupFolderKind::kNew ? L".~new" : L".~old");
    // Attempt 0 gets no number and attempt 1 gets "2": "Kestrane.~old", "Kestrane.~old2",
    // "Kestrane.~old3", and so on.
    if (attempt > 0) name += std::to_wstring(attempt + 1);
    return name;
}

bool WriteSetupMarker(const std::wstring& folder, const SetupRun& run) {
    char text[kMarkerMaxBytes] = {};
    // %016llx gives the start time a fixed width of 16 hex digits.
    const int length =
        std::snprintf(text, sizeof text, "%srun %016llx %lu\r\n", kMarkerHeading, run.started, run.pid);
    // A negative or truncated result writes no marker at all.
    if (length <= 0 || length >= static_cast<int>(sizeof text)) return false;
    return WriteMarker(folder, std::string(text, length), CREATE_NEW);
}

bool MarkSetupFolderReplaced(const std::wstring& folder) {
    if (!CarriesSetupMarker(folder)) return false;
    std::string marker = ReadMarker(folder);
    // A second call finds the line already there and writes nothing.
    if (marker.find(kReplacedLine) != std::string::npos) return true;
    return WriteMarker(folder, marker + kReplacedLine, TRUNCATE_EXISTING);
}

void DeleteSetupMarker(const std::wstring& folder) {
    // A file of that name without the heading is left where it is.
    if (!ReadMarker(folder).empty()) DeleteFileW(MarkerOf(folder).c_str());
}

bool CarriesSetupMarker(const std::wstring& folder, unsigned long long* run, bool* replaced) {
    // A link or a plain file named like setup's folder fails here before its marker is opened.
    if (!IsRealFolder(GetFileAttributesW(folder.c_str()))) return false;
    const std::string marker = ReadMarker(folder);
    if (marker.empty()) return false;
    unsigned long long started = 0;
    bool done = false;
    if (!ParseRun(marker, started, done)) return false;
    if (run) *run = started;
    if (replaced) *replaced = done;
    return true;
}

std::vector<SetupFolder> FindSetupFolders(const std::wstring& install) {
    std::vector<SetupFolder> found;
    // For "C:\A\Kestrane" the parent is "C:\A" and the prefixes are "Kestrane.~new" and
    // "Kestrane.~old". A path with no "\" finds nothing.
    const size_t last = install.rfind(L'\\');
    if (last == std::wstring::npos) return found;
    const std::wstring parent = install.substr(0, last);
    const std::wstring kinds[2] = {SetupFolderName(install.substr(last + 1), SetupFolderKind::kNew, 0),
                                   SetupFolderName(install.substr(last + 1), SetupFolderKind::kOld, 0)};
    ForEachEntry(parent, [&](const WIN32_FIND_DATAW& entry) {
        const std::wstring name = entry.cFileName;
        for (int k = 0; k < 2; ++k) {
            // Matching by prefix also catches the numbered attempts. A match without a valid
            // marker is skipped.
            if (!StartsWithNoCase(name, kinds[k])) continue;
            const std::wstring path = parent + L"\\" + name;
            SetupFolder folder{path, k == 0 ? SetupFolderKind::kNew : SetupFolderKind::kOld, 0, false};
            if (CarriesSetupMarker(path, &folder.run, &folder.replaced)) found.push_back(folder);
        }
        return true;
    });
    // Sorts by descending run. The stable sort keeps listing order among folders of the same run.
    std::stable_sort(found.begin(), found.end(),
                     [](const SetupFolder& a, const SetupFolder& b) { return a.run > b.run; });
    return found;
}

bool RemoveSetupFolder(const std::wstring& folder) {
    if (!CarriesSetupMarker(folder)) return false;
    ForEachEntry(folder, [&folder](const WIN32_FIND_DATAW& entry) {
        // The marker is skipped here so that it outlives everything else in the folder.
        if (_wcsicmp(entry.cFileName, kSetupMarkerName) != 0)
            RemoveEntry(folder + L"\\" + entry.cFileName, entry.dwFileAttributes);
        return true;
    });
    // When some entry could not be removed, for example a file in use, the marker stays and the
    // folder is reported as not gone.
    if (!FolderEmptyButMarker(folder)) return false;
    DeleteFileW(MarkerOf(folder).c_str());
    return RemoveDirectoryW(folder.c_str()) != 0;
}

bool FolderEmptyButMarker(const std::wstring& folder) {
    bool empty = true;
    const bool listed = ForEachEntry(folder, [&empty](const WIN32_FIND_DATAW& entry) {
        // Only a plain file of the marker's name may remain. A folder or link of that name counts
        // as content.
        if (_wcsicmp(entry.cFileName, kSetupMarkerName) == 0 &&
            !(entry.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
            return true;
        empty = false;
        return false;
    });
    // A folder that cannot be listed counts as not empty.
    return listed && empty;
}
