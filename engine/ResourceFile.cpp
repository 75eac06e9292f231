#include "engine/ResourceFile.h"

#include "framework/Handles.h"
#include "framework/Module.h"

bool ExtractResourceToFile(const char* path, WORD id, const char* type) {
    if (!path || !type) return false;
    HMODULE module = AfxGetResourceHandle();
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(id), type);
    if (!found) return false;
    const DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    if (!loaded || size == 0) return false;
    const void* bytes = LockResource(loaded);
    if (!bytes) return false;

    ScopedHandle file(CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_ALWAYS,
                                  FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return false;
    SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
    file.reset();
    // A truncated package would be unpacked or parsed as if it were whole.
    if (!complete) DeleteFileA(path);
    return complete;
}
