// Benchmark host for bench/slideshow_memory.sh: the memory of the slideshow with large
// pictures, read from the process's working set.
//   memory.exe decode FILE  GDI+ alone decodes FILE (beside this program) once, read into
//                           memory and decoded from there as the library does: what one
//                           full decode takes.
//   memory.exe show         loads lib\Pixavon.dll and shows the slides of its settings:
//                           the empty window (shown, nothing painted yet), then every
//                           picture drawn (on and back by hand), then the steady state.
#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>
#include <psapi.h>

#include <cstdio>
#include <string>

#include "host.h"

namespace {

const double kMB = 1024.0 * 1024.0;

PROCESS_MEMORY_COUNTERS Counters() {
    PROCESS_MEMORY_COUNTERS counters = {};
    counters.cb = sizeof counters;
    GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
    return counters;
}

std::wstring ProgramFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const std::wstring program(path);
    return program.substr(0, program.rfind(L'\\'));
}

int Decode(const std::wstring& file) {
    HMODULE gdiplus = LoadLibraryW(L"gdiplus.dll");
    auto startup = reinterpret_cast<decltype(&Gdiplus::GdiplusStartup)>(
        reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdiplusStartup")));
    auto fromStream = reinterpret_cast<decltype(&Gdiplus::DllExports::GdipCreateBitmapFromStream)>(
        reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipCreateBitmapFromStream")));
    auto width = reinterpret_cast<decltype(&Gdiplus::DllExports::GdipGetImageWidth)>(
        reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipGetImageWidth")));
    auto height = reinterpret_cast<decltype(&Gdiplus::DllExports::GdipGetImageHeight)>(
        reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipGetImageHeight")));
    auto dispose = reinterpret_cast<decltype(&Gdiplus::DllExports::GdipDisposeImage)>(
        reinterpret_cast<void*>(GetProcAddress(gdiplus, "GdipDisposeImage")));
    if (!startup || !fromStream || !width || !height || !dispose) return 1;
    ULONG_PTR token = 0;
    Gdiplus::GdiplusStartupInput input;
    if (startup(&token, &input, nullptr) != Gdiplus::Ok) return 1;
    const PROCESS_MEMORY_COUNTERS before = Counters();
    HANDLE handle = CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    const DWORD size = GetFileSize(handle, nullptr);
    HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, size);
    DWORD read = 0;
    const bool whole = memory && ReadFile(handle, GlobalLock(memory), size, &read, nullptr) && read == size;
    CloseHandle(handle);
    if (!whole) return 1;
    GlobalUnlock(memory);
    IStream* stream = nullptr;
    if (CreateStreamOnHGlobal(memory, TRUE, &stream) != S_OK) return 1;
    Gdiplus::GpBitmap* image = nullptr;
    if (fromStream(stream, &image) != Gdiplus::Ok || !image) return 1;
    UINT w = 0, h = 0;
    width(image, &w);
    height(image, &h);
    dispose(image);
    stream->Release();
    const PROCESS_MEMORY_COUNTERS after = Counters();
    std::printf("one full decode of a %u x %u picture (%.1f megapixels, %.1f MB as 32-bit pixels): "
                "peak %.1f MB above the decoder's start\n",
                w, h, w * double(h) / 1e6, w * double(h) * 4 / kMB,
                (double(after.PeakWorkingSetSize) - double(before.WorkingSetSize)) / kMB);
    return 0;
}

int Show() {
    HMODULE library = LoadLibraryW((ProgramFolder() + L"\\lib\\Pixavon.dll").c_str());
    if (!library) return 1;
    auto show = reinterpret_cast<int(__cdecl*)()>(reinterpret_cast<void*>(GetProcAddress(library, "showWindow")));
    show();
    const HWND window = FindSlideshow();
    if (!window) return 1;
    const PROCESS_MEMORY_COUNTERS empty = Counters();
    Pump(1500);
    // On to the last picture and back, each switch's animation done before the next.
    for (int i = 0; i < 6; ++i) {
        SendMessageW(window, WM_COMMAND, i < 3 ? 5001 : 5000, 0);
        Pump(1500);
    }
    Pump(500);
    const PROCESS_MEMORY_COUNTERS steady = Counters();
    std::printf("empty window: %.1f MB; after every picture was drawn: steady %.1f MB above it, peak %.1f MB "
                "above it\n",
                empty.WorkingSetSize / kMB, (double(steady.WorkingSetSize) - double(empty.WorkingSetSize)) / kMB,
                (double(steady.PeakWorkingSetSize) - double(empty.WorkingSetSize)) / kMB);
    PostMessageW(window, WM_COMMAND, 5002, 0);
    Pump(300);
    return 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 3 && std::wstring(argv[1]) == L"decode") return Decode(ProgramFolder() + L"\\" + argv[2]);
    if (argc == 2 && std::wstring(argv[1]) == L"show") return Show();
    std::fprintf(stderr, "usage: memory.exe decode FILE | show\n");
    return 2;
}
