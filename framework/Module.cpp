/*
 * Keeps one resource module per thread in a TLS slot, so code can load strings, bitmaps and
 * cursors from another image for a while, falling back to the image this code is linked into.
 * ScopedResourceHandle saves the thread's current value and puts it back on destruction. The
 * library helpers load DLLs either by full path from the system folder or by bare name when the
 * active activation context redirects that name. ScopedActivationContext must therefore still be
 * alive when LoadBoundSystemLibrary runs for the redirection to be found.
 */
#include "framework/Module.h"

#include <commctrl.h>

#include <string>

// The linker places this symbol at the start of the loaded image, so its address is the module
// handle of the EXE or DLL this code is part of.
extern "C" IMAGE_DOS_HEADER __ImageBase;

namespace {
// The resource module of each thread: a library switches it on its host's thread while
// the host's other threads, and the library's own, keep theirs.
class ResourceSlot : NonCopyable {
public:
    // If TlsAlloc fails, every member checks for TLS_OUT_OF_INDEXES: get then yields null, so
    // callers fall back to ThisModule(), and set does nothing.
    ResourceSlot() : m_index(TlsAlloc()) {}
    ~ResourceSlot() {
        if (m_index != TLS_OUT_OF_INDEXES) TlsFree(m_index);
    }
    HINSTANCE get() const {
        return m_index == TLS_OUT_OF_INDEXES ? nullptr : static_cast<HINSTANCE>(TlsGetValue(m_index));
    }
    void set(HINSTANCE module) {
        if (m_index != TLS_OUT_OF_INDEXES) TlsSetValue(m_index, module);
    }

private:
    DWORD m_index;
};

ResourceSlot& ThreadResourceSlot() {
    // A function-local static is built on first use, so the slot exists before any resource lookup
    // whatever the order of static initialisation.
    static ResourceSlot slot;
    return slot;
}
}  // namespace

HINSTANCE ThisModule() { return reinterpret_cast<HINSTANCE>(&__ImageBase); }

std::wstring ModuleFileName(HMODULE module) {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        // The buffer starts at MAX_PATH and doubles whenever the result fills it, which signals
        // truncation. A 300-character path returns 260 at first, then 300 from a 520-wide buffer,
        // and the resize trims it to 300.
        const DWORD length = GetModuleFileNameW(module, &path[0], static_cast<DWORD>(path.size()));
        if (length == 0) return std::wstring();
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

HINSTANCE AfxGetResourceHandle() {
    HINSTANCE module = ThreadResourceSlot().get();
    // Threads that never set a module read null from the slot and get this image.
    return module ? module : ThisModule();
}

void AfxSetResourceHandle(HINSTANCE module) { ThreadResourceSlot().set(module); }

std::wstring AfxLoadString(UINT id) {
    // With a zero length, LoadString hands out the read-only resource text itself.
    const wchar_t* text = nullptr;
    // The returned text is not null-terminated, so the string is built from the returned length.
    const int length = LoadStringW(AfxGetResourceHandle(), id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text ? std::wstring(text, static_cast<size_t>(length)) : std::wstring();
}

// The previous value is read before the new one is set. When the thread had none, that value is
// the ThisModule() fallback, which is stored back on destruction and gives the same effective
// result.
ScopedResourceHandle::ScopedResourceHandle(HINSTANCE module) : m_previous(AfxGetResourceHandle()) {
    AfxSetResourceHandle(module);
}

ScopedResourceHandle::~ScopedResourceHandle() { AfxSetResourceHandle(m_previous); }

HMODULE LoadSystemLibrary(const wchar_t* fileName) {
    wchar_t folder[MAX_PATH] = {};
    UINT length = GetSystemDirectoryW(folder, MAX_PATH);
    // GetSystemDirectory returns the size it needs when the buffer is too small. A result of
    // MAX_PATH or more is therefore refused rather than used as a truncated path.
    if (length == 0 || length >= MAX_PATH) return nullptr;
    std::wstring path(folder, length);
    // A root folder already ends in a backslash and must not get a second one.
    if (path.back() != L'\\') path += L'\\';
    path += fileName;
    return LoadLibraryW(path.c_str());
}

HMODULE LoadBoundSystemLibrary(const wchar_t* fileName) {
    ACTCTX_SECTION_KEYED_DATA redirect = {};
    redirect.cbSize = sizeof redirect;
    // With a null GUID the lookup searches the active activation context. A hit means loading by
    // bare name resolves to the assembly's copy.
    const bool sideBySide = FindActCtxSectionStringW(0, nullptr, ACTIVATION_CONTEXT_SECTION_DLL_REDIRECTION,
                                                     fileName, &redirect) != FALSE;
    return sideBySide ? LoadLibraryW(fileName) : LoadSystemLibrary(fileName);
}

// Members start in the "nothing to undo" state, so the destructor is correct when creation or
// activation fails.
ScopedActivationContext::ScopedActivationContext(HMODULE module, UINT manifestId)
    : m_context(INVALID_HANDLE_VALUE), m_cookie(0), m_active(false) {
    ACTCTXW request = {};
    request.cbSize = sizeof request;
    request.dwFlags = ACTCTX_FLAG_HMODULE_VALID | ACTCTX_FLAG_RESOURCE_NAME_VALID;
    request.hModule = module;
    request.lpResourceName = MAKEINTRESOURCEW(manifestId);
    m_context = CreateActCtxW(&request);
    if (m_context != INVALID_HANDLE_VALUE) m_active = ActivateActCtx(m_context, &m_cookie) != FALSE;
}

// Deactivation comes before release, the reverse of setup, and each step runs only if its own step
// succeeded.
ScopedActivationContext::~ScopedActivationContext() {
    if (m_active) DeactivateActCtx(0, m_cookie);
    if (m_context != INVALID_HANDLE_VALUE) ReleaseActCtx(m_context);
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
    // When the newer call succeeds, only System32 is searched by default and SetDllDirectory is
    // skipped. Otherwise an empty string removes the current folder from the search.
    if (setDefault && setDefault(kSearchSystem32)) return;
    auto setDirectory = reinterpret_cast<SetDllDirectoryFn>(
        reinterpret_cast<void*>(GetProcAddress(kernel, "SetDllDirectoryW")));
    if (setDirectory) setDirectory(L"");
}

// comctl32 is no known DLL: the bound copy of the manifest's assembly, or the system
// folder's. It stays loaded, as the classes it registers need it.
bool InitCommonControlClasses(DWORD classes) {
    HMODULE module = LoadBoundSystemLibrary(L"comctl32.dll");
    if (!module) return false;
    typedef BOOL(WINAPI * InitFn)(const INITCOMMONCONTROLSEX*);
    auto init = reinterpret_cast<InitFn>(
        reinterpret_cast<void*>(GetProcAddress(module, "InitCommonControlsEx")));
    // On failure the library reference is kept, as it is on success.
    if (!init) return false;
    INITCOMMONCONTROLSEX icc = {};
    icc.dwSize = sizeof icc;
    icc.dwICC = classes;
    return init(&icc) != FALSE;
}
