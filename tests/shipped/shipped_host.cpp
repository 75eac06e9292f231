// shipped_host: a program built the way a caller of the shipped images is built. It
// loads an image, calls only what the image exports, through pointers declared as the
// headers declare them, and prints one line per call for the driver to compare between
// the 32-bit and the 64-bit build:
//   shipped_host crypto LOCKWREN.DLL encrypt|decrypt SOURCE DESTINATION PASSPHRASE [AVAILABLE]
//     (AVAILABLE: the bytes of physical memory the library is told are available)
//   shipped_host slides PIXAVON.DLL
//   shipped_host zip SETUP.EXE FUNCTION ARGUMENTS...   (the zip_* exports)
//   shipped_host unzip ARCHIVE FOLDER                   (the kit's own reader, linked in)
// Each call is made four times, the stack pointer at each 4-byte step of a 16-byte
// line, and must keep the caller's stack pointer and registers (see probe_call.h).
// Exit status 0 when every call kept them, 1 when one did not, 2 on a usage error.
#include <windows.h>
#include <shellapi.h>

#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <wchar.h>

#include <memory>
#include <string>

#include "archive/Unzipper.h"
#include "probe_call.h"
#include "tests/common/ImportedMemoryStatus.h"

namespace {

bool g_conventionKept = true;

// The four calls of one export; prints the result of each and what it did to the stack.
uint32_t call4(const char* what, const void* fn, const uintptr_t* args, unsigned count) {
    uint32_t first = 0;
    for (unsigned skew = 0; skew < 16; skew += 4) {
        CallReport report = probe_call(fn, args, count, skew);
        if (skew == 0) first = report.result;
        if (report.popped != 0 || !report.registersKept) {
            g_conventionKept = false;
            printf("convention broken: %s (skew %u): callee popped %d bytes, registers %s\n", what, skew,
                   report.popped, report.registersKept ? "kept" : "changed");
        }
    }
    return first;
}

std::wstring wide(const char* utf8) {
    int n = MultiByteToWideChar(CP_UTF8, 0, utf8, -1, nullptr, 0);
    std::wstring out(n > 0 ? n - 1 : 0, L'\0');
    if (n > 1) MultiByteToWideChar(CP_UTF8, 0, utf8, -1, &out[0], n);
    return out;
}

std::string ansi(const char* utf8) {
    std::wstring w = wide(utf8);
    int n = WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(n > 0 ? n - 1 : 0, '\0');
    if (n > 1) WideCharToMultiByte(CP_ACP, 0, w.c_str(), -1, &out[0], n, nullptr, nullptr);
    return out;
}

HMODULE load(const char* utf8Path) {
    HMODULE module = LoadLibraryW(wide(utf8Path).c_str());
    if (!module) printf("cannot load %s (error %lu)\n", utf8Path, GetLastError());
    return module;
}

const void* exported(HMODULE module, const char* name) {
    const void* fn = reinterpret_cast<const void*>(GetProcAddress(module, name));
    if (!fn) printf("no export %s\n", name);
    return fn;
}

// hwl_encrypt_file / hwl_decrypt_file: int32_t __cdecl (const wchar_t*, const wchar_t*, const wchar_t*).
int crypto(int argc, char** argv) {
    if (argc != 7 && argc != 8) return 2;
    HMODULE dll = load(argv[2]);
    const bool encrypt = strcmp(argv[3], "encrypt") == 0;
    const void* fn = dll ? exported(dll, encrypt ? "hwl_encrypt_file" : "hwl_decrypt_file") : nullptr;
    if (!fn) return 1;
    std::unique_ptr<ImportedMemoryStatus> memory;
    if (argc == 8) {
        memory.reset(new ImportedMemoryStatus(dll, _strtoui64(argv[7], nullptr, 10)));
        if (!memory->active()) {
            printf("the library does not import GlobalMemoryStatusEx\n");
            return 1;
        }
    }
    std::wstring source = wide(argv[4]), destination = wide(argv[5]), passphrase = wide(argv[6]);
    uintptr_t args[3] = {reinterpret_cast<uintptr_t>(source.c_str()), reinterpret_cast<uintptr_t>(destination.c_str()),
                         reinterpret_cast<uintptr_t>(passphrase.c_str())};
    int32_t result = static_cast<int32_t>(call4(argv[3], fn, args, 3));
    printf("%s %d\n", argv[3], result);
    return g_conventionKept ? 0 : 1;
}

// showWindow: int32_t __cdecl (void), the window on this thread's message loop.
BOOL CALLBACK findSlides(HWND window, LPARAM found) {
    RECT r;
    if (IsWindowVisible(window) && GetWindowRect(window, &r) && r.right - r.left == 650 && r.bottom - r.top == 380) {
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    return TRUE;
}

HWND slidesWindow() {
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findSlides, reinterpret_cast<LPARAM>(&found));
    return found;
}

void pump(DWORD milliseconds) {
    DWORD until = GetTickCount() + milliseconds;
    MSG msg;
    while (static_cast<int32_t>(until - GetTickCount()) > 0) {
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
}

int slides(int argc, char** argv) {
    if (argc != 3) return 2;
    HMODULE dll = load(argv[2]);
    const void* fn = dll ? exported(dll, "showWindow") : nullptr;
    if (!fn) return 1;
    // One call: each shows a window. The skews are covered by closing and calling again.
    for (unsigned skew = 0; skew < 16; skew += 4) {
        CallReport report = probe_call(fn, nullptr, 0, skew);
        if (report.popped != 0 || !report.registersKept) {
            g_conventionKept = false;
            printf("convention broken: showWindow (skew %u): callee popped %d bytes, registers %s\n", skew,
                   report.popped, report.registersKept ? "kept" : "changed");
        }
        HWND window = nullptr;
        for (int i = 0; i < 250 && !(window = slidesWindow()); ++i) pump(20);
        printf("showWindow %d window %s\n", static_cast<int32_t>(report.result), window ? "650x380" : "none");
        if (!window) return 1;
        // The window refuses WM_CLOSE by design (only its close icon ends it); it lives
        // on this thread, which may destroy it.
        pump(300);
        DestroyWindow(window);
        pump(100);
        if (slidesWindow()) {
            printf("the slideshow window stays after DestroyWindow\n");
            return 1;
        }
    }
    return g_conventionKept ? 0 : 1;
}

// The zip_* exports of setup.exe, by their C++ names (declared in archive/ZipFunctions.h).
struct ZipExport {
    const char* name;     // as the driver names it
    const char* symbol;   // the export
    const char* kinds;    // argument kinds: p path, b bool
    bool wide;
};
const ZipExport kZipExports[] = {
    {"zip_file", "_Z8zip_filePKcS0_", "pp", false},
    {"zip_file_w", "_Z8zip_filePKwS0_", "pp", true},
    {"zip_folder", "_Z10zip_folderPKcbS0_", "pbp", false},
    {"zip_folder_w", "_Z10zip_folderPKwbS0_", "pbp", true},
    {"zip_add_file", "_Z12zip_add_filePKcS0_", "pp", false},
    {"zip_add_file_w", "_Z12zip_add_filePKwS0_", "pp", true},
    {"zip_add_folder", "_Z14zip_add_folderPKcS0_b", "ppb", false},
    {"zip_add_folder_w", "_Z14zip_add_folderPKwS0_b", "ppb", true},
};

int zip(int argc, char** argv) {
    if (argc < 4) return 2;
    const ZipExport* which = nullptr;
    for (const ZipExport& e : kZipExports)
        if (strcmp(e.name, argv[3]) == 0) which = &e;
    if (!which || static_cast<size_t>(argc - 4) != strlen(which->kinds)) return 2;
    HMODULE exe = load(argv[2]);
    const void* fn = exe ? exported(exe, which->symbol) : nullptr;
    if (!fn) return 1;
    std::string narrow[3];
    std::wstring wides[3];
    uintptr_t args[3] = {};
    for (int i = 0; which->kinds[i]; ++i) {
        const char* text = argv[4 + i];
        if (which->kinds[i] == 'b') {
            args[i] = strcmp(text, "1") == 0;
        } else if (strcmp(text, "-") == 0) {
            args[i] = 0;
        } else if (which->wide) {
            wides[i] = wide(text);
            args[i] = reinterpret_cast<uintptr_t>(wides[i].c_str());
        } else {
            narrow[i] = ansi(text);
            args[i] = reinterpret_cast<uintptr_t>(narrow[i].c_str());
        }
    }
    uint32_t result = call4(which->name, fn, args, static_cast<unsigned>(strlen(which->kinds)));
    printf("%s %d\n", which->name, result & 0xff);
    return g_conventionKept ? 0 : 1;
}

int unzip(int argc, char** argv) {
    if (argc != 4) return 2;
    Unzipper reader;
    if (!reader.OpenZip(ansi(argv[2]).c_str())) {
        printf("unzip: %s does not open\n", argv[2]);
        return 1;
    }
    bool ok = reader.ExtractAll(ansi(argv[3]).c_str());
    printf("unzip %d entries %s\n", reader.GetEntryCount(), ok ? "extracted" : "FAILED");
    return ok ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    // Arguments in UTF-8 whatever the code page: the driver passes Chinese names.
    int count = 0;
    LPWSTR* wargv = CommandLineToArgvW(GetCommandLineW(), &count);
    static std::string utf8[16];
    static char* args[16];
    for (int i = 0; i < count && i < 16; ++i) {
        int n = WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, nullptr, 0, nullptr, nullptr);
        utf8[i].assign(n > 0 ? n - 1 : 0, '\0');
        if (n > 1) WideCharToMultiByte(CP_UTF8, 0, wargv[i], -1, &utf8[i][0], n, nullptr, nullptr);
        args[i] = &utf8[i][0];
    }
    argc = count < 16 ? count : 16;
    argv = args;
    int status = 2;
    if (argc >= 2 && strcmp(argv[1], "crypto") == 0) status = crypto(argc, argv);
    else if (argc >= 2 && strcmp(argv[1], "slides") == 0) status = slides(argc, argv);
    else if (argc >= 2 && strcmp(argv[1], "zip") == 0) status = zip(argc, argv);
    else if (argc >= 2 && strcmp(argv[1], "unzip") == 0) status = unzip(argc, argv);
    if (status == 2) fprintf(stderr, "usage: shipped_host crypto|slides|zip|unzip ...\n");
    fflush(stdout);
    return status;
}
