/*
 * Records, for each archive handle, the volume serial number and file index of the file it writes.
 * The records sit in a process-wide map behind a spin lock. Every function goes through Locked,
 * which creates the map on first use. IsArchiveOf and ArchiveIndexOf find only handles that
 * RememberArchive stored and ForgetArchive has not removed.
 */
#include "archive/ArchiveIdentity.h"

#include <map>
#include <tuple>

namespace {

using FileId = std::tuple<DWORD, DWORD, DWORD>;

FileId IdOf(const BY_HANDLE_FILE_INFORMATION& identity) {
    return FileId(identity.dwVolumeSerialNumber, identity.nFileIndexHigh, identity.nFileIndexLow);
}

// Plain pointers and a spin lock: a host that loads setup.exe as a library runs none of
// its start-up, so nothing here may need a constructor to have run.
volatile LONG g_lock = 0;
std::map<const void*, FileId>* g_archives = nullptr;

class Locked {
public:
    // Spins with Sleep(0) until it swaps the lock from 0 to 1. The map is created only while
    // holding the lock, so two first callers never both allocate it.
    Locked() {
        while (InterlockedCompareExchange(&g_lock, 1, 0) != 0) Sleep(0);
        if (!g_archives) g_archives = new std::map<const void*, FileId>;
    }
    ~Locked() { InterlockedExchange(&g_lock, 0); }
    Locked(const Locked&) = delete;
    Locked& operator=(const Locked&) = delete;
    std::map<const void*, FileId>& archives() { return *g_archives; }
};

}  // namespace

void RememberArchive(const void* zip, const BY_HANDLE_FILE_INFORMATION& identity) {
    Locked lock;
    // A second call for the same zip replaces the identity stored earlier.
    lock.archives()[zip] = IdOf(identity);
}

void ForgetArchive(const void* zip) {
    Locked lock;
    lock.archives().erase(zip);
}

bool IsArchiveOf(const void* zip, const BY_HANDLE_FILE_INFORMATION& identity) {
    Locked lock;
    const auto found = lock.archives().find(zip);
    // An unknown handle gives false; otherwise the volume and both index halves must all match.
    return found != lock.archives().end() && found->second == IdOf(identity);
}

bool ArchiveIndexOf(const void* zip, DWORD& indexHigh, DWORD& indexLow) {
    Locked lock;
    const auto found = lock.archives().find(zip);
    if (found == lock.archives().end()) return false;
    indexHigh = std::get<1>(found->second);
    indexLow = std::get<2>(found->second);
    return true;
}
