#include "engine/ResourceFile.h"

#include "framework/Handles.h"
#include "framework/Module.h"

namespace {

// What stands at the name goes as itself: a link (or a second name of a user's file)
// would otherwise be written through, into whatever it points to. Then the file is made
// new, so that nothing put there in between is followed either.
HANDLE CreateInPlaceOf(const char* path) {
    const int kAttempts = 3;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        const DWORD attributes = GetFileAttributesA(path);
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
            // Only a link to a folder goes; a real folder of that name is not ours.
            if (!(attributes & FILE_ATTRIBUTE_REPARSE_POINT) || !RemoveDirectoryA(path)) return INVALID_HANDLE_VALUE;
        } else {
            DeleteFileA(path);
        }
        HANDLE file = CreateFileA(path, GENERIC_WRITE, FILE_SHARE_WRITE, nullptr, CREATE_NEW,
                                  FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
        const DWORD error = GetLastError();
        if (file != INVALID_HANDLE_VALUE || (error != ERROR_FILE_EXISTS && error != ERROR_ALREADY_EXISTS))
            return file;
    }
    return INVALID_HANDLE_VALUE;
}

}  // namespace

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

    ScopedHandle file(CreateInPlaceOf(path));
    if (!file.valid()) return false;
    SetFilePointer(file.get(), 0, nullptr, FILE_BEGIN);
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
    file.reset();
    // A truncated package would be unpacked or parsed as if it were whole.
    if (!complete) DeleteFileA(path);
    return complete;
}
