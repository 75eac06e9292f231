/*
 * Keeps one process-wide, reference-counted GDI+ start-up behind a critical section. The first
 * Acquire loads gdiplus.dll under the module's manifest activation context, resolves the flat
 * entry points into GdiplusApi and calls GdiplusStartup. The last Release calls GdiplusShutdown
 * but keeps the module and the table for a later start. GdiplusUser acquires in its constructor
 * and releases in its destructor only if it got a table.
 */
#include "slideshow/GdiplusRuntime.h"

#include "framework/Module.h"
#include "slideshow/pixavon_ids.h"

namespace {

template <typename T>
bool Resolve(HMODULE module, const char* name, T* function) {
    *function = reinterpret_cast<T>(reinterpret_cast<void*>(GetProcAddress(module, name)));
    return *function != nullptr;
}

bool ResolveAll(HMODULE module, GdiplusApi* api) {
    // The && chain stops at the first missing export. Start then frees the module and m_module
    // stays null, so the next Acquire loads and resolves again.
    return Resolve(module, "GdiplusStartup", &api->startup) && Resolve(module, "GdiplusShutdown", &api->shutdown) &&
           Resolve(module, "GdipCreateBitmapFromStream", &api->createBitmapFromStream) &&
           Resolve(module, "GdipGetImageWidth", &api->getImageWidth) &&
           Resolve(module, "GdipGetImageHeight", &api->getImageHeight) &&
           Resolve(module, "GdipGetImagePixelFormat", &api->getImagePixelFormat) &&
           Resolve(module, "GdipGetImageFlags", &api->getImageFlags) &&
           Resolve(module, "GdipBitmapLockBits", &api->bitmapLockBits) &&
           Resolve(module, "GdipBitmapUnlockBits", &api->bitmapUnlockBits) &&
           Resolve(module, "GdipDisposeImage", &api->disposeImage);
}

// The process-wide start-up shared by every user in this library.
class GdiplusRuntime : NonCopyable {
public:
    const GdiplusApi* Acquire() {
        ScopedLock lock(m_lock);
        // A failed start returns null without counting a user, which is why ~GdiplusUser skips
        // Release when m_api is null.
        if (m_users == 0 && !Start()) return nullptr;
        ++m_users;
        return &m_api;
    }

    void Release() {
        ScopedLock lock(m_lock);
        // An extra Release at a count of 0 does nothing. Shutdown happens only when the count
        // drops from 1 to 0.
        if (m_users == 0 || --m_users > 0) return;
        // Every user has let go, so no GDI+ object is alive on any thread.
        m_api.shutdown(m_token);
        m_token = 0;
    }

private:
    bool Start() {
        if (!m_module) {
            HMODULE module = nullptr;
            {
                // The activation context covers only the load and ends before the exports are
                // resolved.
                ScopedActivationContext manifest(ThisModule(), IDR_GDIPLUS_MANIFEST);
                module = LoadBoundSystemLibrary(L"gdiplus.dll");
            }
            if (!module) return false;
            if (!ResolveAll(module, &m_api)) {
                FreeLibrary(module);
                return false;
            }
            m_module = module;  // stays loaded: a later show starts it again
        }
        Gdiplus::GdiplusStartupInput input;
        // If startup fails, the count stays 0, so the next Acquire retries startup with the module
        // already loaded.
        return m_api.startup(&m_token, &input, nullptr) == Gdiplus::Ok;
    }

    CriticalSection m_lock;
    HMODULE m_module = nullptr;
    GdiplusApi m_api = {};
    ULONG_PTR m_token = 0;
    int m_users = 0;
};

GdiplusRuntime& Runtime() {
    // The runtime is built on first use and lives until the process ends.
    static GdiplusRuntime runtime;
    return runtime;
}

}  // namespace

GdiplusUser::GdiplusUser() : m_api(Runtime().Acquire()) {}

GdiplusUser::~GdiplusUser() {
    if (m_api) Runtime().Release();
}
