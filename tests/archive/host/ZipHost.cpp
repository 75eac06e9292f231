// A host program of setup.exe's archive writer, as another product would write one.
// Built twice from this file:
//   zip_host_linked  links setup.exe's import library and uses the class and the
//                    functions as declared in the writer's headers; the loader binds it
//                    to setup.exe, and the first call into setup is the constructor.
//   zip_host_loaded  knows nothing but the documented names and layout: it loads
//                    setup.exe with LoadLibrary, looks every export up by name, and
//                    builds a Zipper in memory of its own, sized by the described
//                    fields with guard bytes behind; its first call is zip_add_folder.
// Usage: HOST SETUP.EXE WORK. WORK holds src\ (made by host_archives.py); the archives
// go to WORK\out and beside the sources, and host_archives.py reads them afterwards
// with Python's zipfile and 7z. Every call's result is checked here; the exit status is
// the number of failed checks.
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#ifdef KESTRANE_HOST_LINKED
#define KESTRANE_ZIP_IMPORT
#include "archive/ZipFunctions.h"
#include "archive/Zipper.h"
#endif

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
    std::printf("%s  %s\n", ok ? "ok  " : "FAIL", what);
    if (!ok) ++g_failures;
}

std::string g_work;
std::wstring g_wideWork;

std::string At(const std::string& relative) { return g_work + "\\" + relative; }
std::wstring WideAt(const std::wstring& relative) { return g_wideWork + L"\\" + relative; }

// The described layout of Z_FileInfo: three signed 32-bit counters.
struct Counters {
    int files;
    int folders;
    int bytes;
};

#ifdef KESTRANE_HOST_LINKED

static_assert(sizeof(Z_FileInfo) == sizeof(Counters), "Z_FileInfo as described");

// The protected helpers are for classes derived from Zipper.
struct Derived : Zipper {
    using Zipper::Zipper;
    using Zipper::GetLastModified;
    using Zipper::PrepareSourcePath;
    using Zipper::PrepareZipPath;
    using Zipper::UnterminatePath;
};

void Run(const char*) {
    // The first call into setup.exe: a constructor that opens an archive.
    Derived* zip = new Derived(At("out\\class.zip").c_str(), At("src").c_str(), false);
    Check(zip->AddFileToZip(At("src\\single\\f.txt").c_str(), false), "AddFileToZip(path, false)");
    Check(zip->AddFileToZip(At("src\\single\\f.txt").c_str(), "kept\\here"), "AddFileToZip(path, folder)");
    const BYTE bytes[] = "from memory";
    Check(zip->AddFileToZip(bytes, sizeof bytes - 1, "mem\\bytes.txt"), "AddFileToZip(bytes)");
    Check(zip->AddFolderToZip(At("src\\tree").c_str(), false), "AddFolderToZip");
    Z_FileInfo info;
    zip->GetFileInfo(info);
    Check(info.nFileCount == 6 && info.nFolderCount == 4, "GetFileInfo counts 6 files, 4 folders");
    char path[MAX_PATH] = "a\\b\\ \\";
    Derived::UnterminatePath(path);
    Check(strcmp(path, "a\\b") == 0, "UnterminatePath");
    strcpy(path, " \\a\\");
    Derived::PrepareZipPath(path);
    Check(strcmp(path, "a") == 0, "PrepareZipPath");
    strcpy(path, "x.txt");
    Check(zip->PrepareSourcePath(path) && At("src\\x.txt") == path, "PrepareSourcePath");
    SYSTEMTIME time;
    Check(Derived::GetLastModified(At("src\\single\\f.txt").c_str(), time) && time.wYear == 2016,
          "GetLastModified");
    Check(zip->CloseZip(), "CloseZip");
    Check(zip->OpenZip(At("out\\reopened.zip").c_str(), nullptr, false), "OpenZip");
    Check(zip->AddFileToZip(bytes, 4, "from"), "AddFileToZip after OpenZip");
    delete static_cast<Zipper*>(zip);  // the virtual destructor closes the archive
    {
        Zipper onStack(At("out\\stack.zip").c_str());
        Check(onStack.AddFileToZip(bytes, 1, "f"), "a Zipper on the host's stack");
    }

    Check(Zipper::zip_file(At("src\\beside\\f.txt").c_str()), "static zip_file");
    Check(Zipper::zip_folder(At("src\\tree").c_str(), false), "static zip_folder");
    Check(zip_file(At("src\\single\\f.txt").c_str(), At("out\\zip_file.any").c_str()), "zip_file");
    Check(zip_file(WideAt(L"src\\single\\\x8868.txt").c_str(), WideAt(L"out\\zip_file_w").c_str()), "zip_file wide");
    Check(zip_folder(At("src\\tree").c_str(), true, At("out\\zip_folder.zip").c_str()), "zip_folder");
    Check(zip_folder(WideAt(L"src\\tree").c_str(), false, WideAt(L"out\\zip_folder_w.zip").c_str()),
          "zip_folder wide");
    Check(zip_add_file(At("src\\single\\add_file.zip").c_str(), At("src\\single\\f.txt").c_str()), "zip_add_file");
    Check(zip_add_file(WideAt(L"src\\single\\add_file_w.zip").c_str(), WideAt(L"src\\single\\\x8868.txt").c_str()),
          "zip_add_file wide");
    Check(zip_add_folder(At("src\\add_folder.zip").c_str(), At("src\\tree").c_str(), false), "zip_add_folder");
    Check(zip_add_folder(WideAt(L"out\\add_folder_w.zip").c_str(), WideAt(L"src\\tree").c_str(), true),
          "zip_add_folder wide");
    Check(!zip_file(WideAt(L"src\\single\\\x0e01.txt").c_str(), nullptr), "a wide name outside the code page fails");
}

#else

// Member functions take the object first; 32-bit Windows passes it in ECX.
#ifdef __i386__
#define MEMBER __attribute__((thiscall))
#else
#define MEMBER
#endif

// The described layout of Zipper, and what lies behind it.
struct Layout {
    void* vtable;
    void* archive;
    char rootFolder[MAX_PATH + 1];
    Counters statistics;
};
struct Guarded {
    Layout zipper;
    unsigned char guard[64];
};

HMODULE g_setup = nullptr;

template <typename Function>
Function Export(const char* name) {
    FARPROC address = GetProcAddress(g_setup, name);
    if (!address) {
        std::printf("FAIL  setup.exe does not export %s\n", name);
        ++g_failures;
    }
    return reinterpret_cast<Function>(reinterpret_cast<void*>(address));
}

bool GuardIntact(const Guarded& object) {
    for (unsigned char byte : object.guard)
        if (byte != 0xA5) return false;
    return true;
}


const IMAGE_NT_HEADERS* Headers() {
    const BYTE* base = reinterpret_cast<const BYTE*>(g_setup);
    return reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
}

// What the loader did for setup.exe before any of its code ran, for the record.
void ReportLoader() {
    const BYTE* base = reinterpret_cast<const BYTE*>(g_setup);
    const IMAGE_NT_HEADERS* nt = Headers();
    const IMAGE_DATA_DIRECTORY& imports = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_IMPORT];
    const auto* first = reinterpret_cast<const IMAGE_IMPORT_DESCRIPTOR*>(base + imports.VirtualAddress);
    const auto* slot = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + first->FirstThunk);
    const auto* lookup = reinterpret_cast<const IMAGE_THUNK_DATA*>(base + first->OriginalFirstThunk);
    // The virtual table's first function is the destructor, which is exported as well.
    const void* const* vtable = reinterpret_cast<const void* const*>(GetProcAddress(g_setup, "_ZTV6Zipper"));
    const void* destructor = reinterpret_cast<const void*>(GetProcAddress(g_setup, "_ZN6ZipperD1Ev"));
    const IMAGE_DATA_DIRECTORY& tls = nt->OptionalHeader.DataDirectory[IMAGE_DIRECTORY_ENTRY_TLS];
    const auto* tlsDirectory = reinterpret_cast<const IMAGE_TLS_DIRECTORY*>(base + tls.VirtualAddress);
    const DWORD* tlsIndex = reinterpret_cast<const DWORD*>(
        base + (tlsDirectory->AddressOfIndex - static_cast<ULONG_PTR>(nt->OptionalHeader.ImageBase)));
    std::printf("info  setup.exe mapped at %p, preferred base %p\n", static_cast<const void*>(base),
                reinterpret_cast<const void*>(static_cast<ULONG_PTR>(nt->OptionalHeader.ImageBase)));
    std::printf("info  imports bound by the loader: %s\n", slot->u1.Function != lookup->u1.AddressOfData ? "yes" : "no");
    std::printf("info  relocations applied by the loader: %s\n",
                vtable && vtable[2] == destructor ? "yes" : "no");
    std::printf("info  TLS index given by the loader: %s\n", tls.Size && *tlsIndex != 0 ? "yes" : "no");
}

struct Race {
    bool (*addFile)(const char*, const char*);
    std::string archive, file;
    HANDLE start;
    bool result;
};

DWORD WINAPI RunRace(void* parameter) {
    Race& race = *static_cast<Race*>(parameter);
    WaitForSingleObject(race.start, INFINITE);
    race.result = race.addFile(race.archive.c_str(), race.file.c_str());
    return 0;
}

void Run(const char* setupPath) {
    g_setup = LoadLibraryA(setupPath);
    Check(g_setup != nullptr, "LoadLibrary(setup.exe)");
    if (!g_setup) return;
    ReportLoader();

    auto addFolder = Export<bool (*)(const char*, const char*, bool)>("_Z14zip_add_folderPKcS0_b");
    auto addFolderW = Export<bool (*)(const wchar_t*, const wchar_t*, bool)>("_Z14zip_add_folderPKwS0_b");
    auto addFile = Export<bool (*)(const char*, const char*)>("_Z12zip_add_filePKcS0_");
    auto addFileW = Export<bool (*)(const wchar_t*, const wchar_t*)>("_Z12zip_add_filePKwS0_");
    auto zipFile = Export<bool (*)(const char*, const char*)>("_Z8zip_filePKcS0_");
    auto zipFileW = Export<bool (*)(const wchar_t*, const wchar_t*)>("_Z8zip_filePKwS0_");
    auto zipFolder = Export<bool (*)(const char*, bool, const char*)>("_Z10zip_folderPKcbS0_");
    auto zipFolderW = Export<bool (*)(const wchar_t*, bool, const wchar_t*)>("_Z10zip_folderPKwbS0_");
    auto staticZipFile = Export<bool (*)(const char*)>("_ZN6Zipper8zip_fileEPKc");
    auto staticZipFolder = Export<bool (*)(const char*, bool)>("_ZN6Zipper10zip_folderEPKcb");
    auto construct = Export<void(MEMBER*)(void*, const char*, const char*, bool)>("_ZN6ZipperC1EPKcS1_b");
    auto destroy = Export<void(MEMBER*)(void*)>("_ZN6ZipperD1Ev");
    auto open = Export<bool(MEMBER*)(void*, const char*, const char*, bool)>("_ZN6Zipper7OpenZipEPKcS1_b");
    auto close = Export<bool(MEMBER*)(void*)>("_ZN6Zipper8CloseZipEv");
    auto fileInfo = Export<void(MEMBER*)(const void*, Counters&)>("_ZNK6Zipper11GetFileInfoER10Z_FileInfo");
    auto addPath = Export<bool(MEMBER*)(void*, const char*, bool)>("_ZN6Zipper12AddFileToZipEPKcb");
    auto addInFolder = Export<bool(MEMBER*)(void*, const char*, const char*)>("_ZN6Zipper12AddFileToZipEPKcS1_");
    auto addBytes = Export<bool(MEMBER*)(void*, const BYTE*, DWORD, const char*)>("_ZN6Zipper12AddFileToZipEPKhmPKc");
    auto addTree = Export<bool(MEMBER*)(void*, const char*, bool)>("_ZN6Zipper14AddFolderToZipEPKcb");
    auto unterminate = Export<void (*)(char*)>("_ZN6Zipper15UnterminatePathEPc");
    auto prepareZip = Export<void (*)(char*)>("_ZN6Zipper14PrepareZipPathEPc");
    auto prepareSource = Export<bool(MEMBER*)(const void*, char*)>("_ZNK6Zipper17PrepareSourcePathEPc");
    auto lastModified = Export<bool (*)(const char*, SYSTEMTIME&)>("_ZN6Zipper15GetLastModifiedEPKcR11_SYSTEMTIME");
    if (g_failures) return;

    // The first calls into setup.exe, from four threads at once: one prepares the image,
    // the others wait for it.
    Race races[4];
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[4];
    for (int i = 0; i < 4; ++i) {
        const std::string stem = At("src\\race\\") + std::to_string(i);
        races[i] = Race{addFile, stem + ".zip", stem + ".txt", start, false};
        threads[i] = CreateThread(nullptr, 0, RunRace, &races[i], 0, nullptr);
    }
    SetEvent(start);
    WaitForMultipleObjects(4, threads, TRUE, INFINITE);
    for (int i = 0; i < 4; ++i) {
        CloseHandle(threads[i]);
        Check(races[i].result, "zip_add_file as one of four first calls at once");
    }
    CloseHandle(start);

    Check(addFolder(At("src\\add_folder.zip").c_str(), At("src\\tree").c_str(), false), "zip_add_folder");
    Check(addFolderW(WideAt(L"out\\add_folder_w.zip").c_str(), WideAt(L"src\\tree").c_str(), true),
          "zip_add_folder wide");
    Check(addFile(At("src\\single\\add_file.zip").c_str(), At("src\\single\\f.txt").c_str()), "zip_add_file");
    Check(addFileW(WideAt(L"src\\single\\add_file_w.zip").c_str(), WideAt(L"src\\single\\\x8868.txt").c_str()),
          "zip_add_file wide");
    Check(zipFile(At("src\\single\\f.txt").c_str(), At("out\\zip_file.any").c_str()), "zip_file");
    Check(zipFileW(WideAt(L"src\\single\\\x8868.txt").c_str(), WideAt(L"out\\zip_file_w").c_str()), "zip_file wide");
    Check(zipFolder(At("src\\tree").c_str(), true, At("out\\zip_folder.zip").c_str()), "zip_folder");
    Check(zipFolderW(WideAt(L"src\\tree").c_str(), false, WideAt(L"out\\zip_folder_w.zip").c_str()),
          "zip_folder wide");
    Check(!zipFileW(WideAt(L"src\\single\\\x0e01.txt").c_str(), nullptr), "a wide name outside the code page fails");
    Check(staticZipFile(At("src\\beside\\f.txt").c_str()), "static zip_file");
    Check(staticZipFolder(At("src\\tree").c_str(), false), "static zip_folder");

    const auto inImage = [](const void* address) {
        const BYTE* base = reinterpret_cast<const BYTE*>(g_setup);
        return address >= base && address < base + Headers()->OptionalHeader.SizeOfImage;
    };
    Guarded object;
    memset(&object, 0xA5, sizeof object);
    construct(&object.zipper, At("out\\class.zip").c_str(), At("src").c_str(), false);
    Check(GuardIntact(object), "the constructor stays inside the described fields");
    Check(inImage(object.zipper.vtable), "the object's virtual table lies in setup.exe");
    Check(inImage(*static_cast<void**>(object.zipper.vtable)), "the virtual table's entries point into setup.exe");
    Check(strcmp(object.zipper.rootFolder, At("src").c_str()) == 0, "the root folder in its described place");
    Check(addPath(&object.zipper, At("src\\single\\f.txt").c_str(), false), "AddFileToZip(path, false)");
    Check(addInFolder(&object.zipper, At("src\\single\\f.txt").c_str(), "kept\\here"), "AddFileToZip(path, folder)");
    const BYTE bytes[] = "from memory";
    Check(addBytes(&object.zipper, bytes, sizeof bytes - 1, "mem\\bytes.txt"), "AddFileToZip(bytes)");
    Check(addTree(&object.zipper, At("src\\tree").c_str(), false), "AddFolderToZip");
    Counters counters = {-1, -1, -1};
    fileInfo(&object.zipper, counters);
    Check(counters.files == 6 && counters.folders == 4, "GetFileInfo counts 6 files, 4 folders");
    Check(counters.files == object.zipper.statistics.files && counters.bytes == object.zipper.statistics.bytes,
          "the counters in their described place");
    char path[MAX_PATH] = "a\\b\\ \\";
    unterminate(path);
    Check(strcmp(path, "a\\b") == 0, "UnterminatePath");
    strcpy(path, " \\a\\");
    prepareZip(path);
    Check(strcmp(path, "a") == 0, "PrepareZipPath");
    strcpy(path, "x.txt");
    Check(prepareSource(&object.zipper, path) && At("src\\x.txt") == path, "PrepareSourcePath");
    SYSTEMTIME time;
    Check(lastModified(At("src\\single\\f.txt").c_str(), time) && time.wYear == 2016, "GetLastModified");
    Check(close(&object.zipper), "CloseZip");
    Check(object.zipper.archive == nullptr && object.zipper.rootFolder[0] == '\0', "closed: handle and root emptied");
    Check(open(&object.zipper, At("out\\reopened.zip").c_str(), nullptr, false), "OpenZip");
    Check(addBytes(&object.zipper, bytes, 4, "from"), "AddFileToZip after OpenZip");
    destroy(&object.zipper);
    Check(GuardIntact(object), "nothing written behind the object");
}

#endif

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::printf("usage: %s SETUP.EXE WORK\n", argv[0]);
        return 100;
    }
    g_work = argv[2];
    g_wideWork = Wide(g_work);
    CreateDirectoryA(At("out").c_str(), nullptr);
    Run(argv[1]);
    std::printf("%d failed\n", g_failures);
    return g_failures;
}
