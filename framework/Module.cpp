#include "framework/Module.h"

#include <atomic>
#include <string>

extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
std::atomic<HINSTANCE> g_resourceModule{nullptr};
}

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE module = g_resourceModule.load();
    return module ? module : ThisModule();
}

void AfxSetResourceHandle(HINSTANCE module) { g_resourceModule.store(module); }

ScopedResourceHandle::ScopedResourceHandle(HINSTANCE module) : m_previous(AfxGetResourceHandle()) {
    AfxSetResourceHandle(module);
}

ScopedResourceHandle::~ScopedResourceHandle() { AfxSetResourceHandle(m_previous); }

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(folder, length);
    if (path.back() != L'\\') path += L'\\';
    path += fileName;
    return LoadLibraryW(path.c_str());
}

void RestrictLibrarySearch() {
    // Both are looked up at run time: neither is in Windows XP's first kernel32.
    HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
    if (!kernel) return;
    typedef BOOL(WINAPI * SetDefaultDirsFn)(DWORD);
    typedef BOOL(WINAPI * SetDllDirectoryFn)(const wchar_t*);
    const DWORD kSearchSystem32 = 0x00000800;  // LOAD_LIBRARY_SEARCH_SYSTEM32
    auto setDefault = reinterpret_cast<SetDefaultDirsFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDefaultDllDirectories")));
    if (setDefault && setDefault(kSearchSystem32)) return;
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
    if (setDirectory) setDirectory(L"");
}
