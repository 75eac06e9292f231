#include "engine/ResourceFile.h"

#include <string>

#include "framework/Handles.h"
#include "framework/Module.h"

namespace {

// A new file of a name beside path that nothing else uses: created new, so that
// nothing standing there is written through.
HANDLE CreateBeside(const char* path, std::string& name) {
    const int kAttempts = 16;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        name = std::string(path) + "." + std::to_string(GetCurrentProcessId()) + "." + std::to_string(attempt) +
               ".new";
        HANDLE file = CreateFileA(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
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

    // Written beside the name, then renamed over it: a link standing at the name (or a
    // second name of a user's file) is replaced as a name, never written through, and
    // never deleted, which on some systems would delete what it points to.
    std::string fresh;
    ScopedHandle file(CreateBeside(path, fresh));
    if (!file.valid()) return false;
    DWORD written = 0;
    const bool complete = WriteFile(file.get(), bytes, size, &written, nullptr) && written == size;
    file.reset();
    // A truncated package would be unpacked or parsed as if it were whole.
    if (complete && MoveFileExA(fresh.c_str(), path, MOVEFILE_REPLACE_EXISTING)) return true;
    DeleteFileA(fresh.c_str());
    return false;
}
