// StartUp.exe of the demo payload: loads client\2.1.19\Pixavon.dll from its own folder,
// calls showWindow and runs the message loop until the slideshow window is gone or a
// quit request arrives. Exit status 0, or 1 when the library cannot be used. Like the
// product it stands for, it holds the mutex "OnlyRun" while it runs, so that setup and
// the uninstaller leave its files alone.
#include <windows.h>

#include <cstdint>

#include <string>
#include <vector>

#include "framework/Handles.h"
#include "framework/Module.h"
#include "winutil/Product.h"

namespace {

const wchar_t kLibrary[] = L"client\\2.1.19\\Pixavon.dll";

BOOL CALLBACK CollectWindow(HWND hwnd, LPARAM list) {
    reinterpret_cast<std::vector<HWND>*>(list)->push_back(hwnd);
    return TRUE;
}

std::vector<HWND> ThreadWindows() {
    std::vector<HWND> windows;
    EnumThreadWindows(GetCurrentThreadId(), &CollectWindow, reinterpret_cast<LPARAM>(&windows));
    return windows;
}

bool AnyAlive(const std::vector<HWND>& windows) {
    for (HWND hwnd : windows)
        if (IsWindow(hwnd)) return true;
    return false;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    RestrictLibrarySearch();
    // Owned when new; an existing one (another launcher) stays in existence with ours.
    ScopedHandle running(CreateMutexW(nullptr, TRUE, kRunningMutexName));
    std::wstring path = ModuleFileName(nullptr);
    path = path.substr(0, path.rfind(L'\\') + 1) + kLibrary;
    ScopedLibrary library(LoadLibraryW(path.c_str()));
    if (!library) return 1;
    typedef int32_t(__cdecl * ShowWindowFn)();
    auto show = reinterpret_cast<ShowWindowFn>(reinterpret_cast<void*>(GetProcAddress(library.get(), "showWindow")));
    if (!show) return 1;

    const std::vector<HWND> before = ThreadWindows();
    show();
    // The library's windows are the ones this thread has gained.
    std::vector<HWND> slideshow;
    for (HWND hwnd : ThreadWindows()) {
        bool old = false;
        for (HWND known : before) old = old || known == hwnd;
        if (!old && IsWindowVisible(hwnd)) slideshow.push_back(hwnd);
    }

    MSG message{};
    while (AnyAlive(slideshow)) {
        const BOOL got = GetMessageW(&message, nullptr, 0, 0);
        if (got == 0 || got == -1) break;
        // Keyboard handling of the modeless dialog (Escape reaches its cancel handler).
        HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
        if (root && IsDialogMessageW(root, &message)) continue;
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
    return 0;
}
