// A loaded library's view of free memory, set by a test: the library's import of
// GlobalMemoryStatusEx is pointed at a stand-in for as long as the object lives, and
// everything else in the process keeps seeing the real status.
#pragma once

#include <windows.h>

#include <cstring>

namespace imported_memory {

inline DWORDLONG& AvailablePhysical() {
    static DWORDLONG available = 0;
    return available;
}

inline BOOL WINAPI Status(LPMEMORYSTATUSEX status) {
    if (status == nullptr || status->dwLength != sizeof *status) return FALSE;
    ZeroMemory(status, sizeof *status);
    status->dwLength = sizeof *status;
    status->ullTotalPhys = DWORDLONG(1) << 32;
    status->ullAvailPhys = AvailablePhysical();
    return TRUE;
}

// The import address slot through which module calls dll!function, or null.
inline void** ImportSlot(HMODULE module, const char* dll, const char* function) {
    BYTE* base = reinterpret_cast<BYTE*>(module);
    const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(
        base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    if (imports.VirtualAddress == 0) return nullptr;
    for (auto* d = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress); d->Name;
         ++d) {
        if (lstrcmpiA(reinterpret_cast<const char*>(base + d->Name), dll) != 0) continue;
        auto* names = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + d->OriginalFirstThunk);
        auto* slots = reinterpret_cast<IMAGE_THUNK_DATA*>(base + d->FirstThunk);
        for (; names->u1.AddressOfData != 0; ++names, ++slots) {
            if (IMAGE_SNAP_BY_ORDINAL(names->u1.Ordinal)) continue;
            const auto* named = reinterpret_cast<const IMAGE_IMPORT_BY_NAME*>(base + names->u1.AddressOfData);
            if (std::strcmp(reinterpret_cast<const char*>(named->Name), function) == 0) {
                return reinterpret_cast<void**>(&slots->u1.Function);
            }
        }
    }
    return nullptr;
}

}  // namespace imported_memory

// While it lives, module's GlobalMemoryStatusEx reports `available` bytes of available
// physical memory.
class ImportedMemoryStatus {
public:
    ImportedMemoryStatus(HMODULE module, DWORDLONG available)
        : m_slot(imported_memory::ImportSlot(module, "kernel32.dll", "GlobalMemoryStatusEx")),
          m_saved(m_slot != nullptr ? *m_slot : nullptr) {
        imported_memory::AvailablePhysical() = available;
        Write(reinterpret_cast<void*>(&imported_memory::Status));
    }
    ~ImportedMemoryStatus() { Write(m_saved); }
    ImportedMemoryStatus(const ImportedMemoryStatus&) = delete;
    ImportedMemoryStatus& operator=(const ImportedMemoryStatus&) = delete;
    // False when the module does not import the function: nothing was changed.
    bool active() const { return m_slot != nullptr; }

private:
    void Write(void* value) {
        if (m_slot == nullptr) return;
        DWORD protection = 0;
        VirtualProtect(m_slot, sizeof *m_slot, PAGE_READWRITE, &protection);
        *m_slot = value;
        VirtualProtect(m_slot, sizeof *m_slot, protection, &protection);
    }

    void** m_slot;
    void* m_saved;
};
