// A host program of setup.exe's archive writer, as another product would write one.
// Built twice from this file:
//   zip_host_linked  links setup.exe's import library and uses the class and the
//                    functions as declared in the writer's headers; the loader binds it
//                    to setup.exe, and the first call into setup is the constructor.
//   zip_host_loaded  knows nothing but the documented names and layout: it loads
//                    setup.exe with LoadLibrary, looks every export up by name, and
//                    builds a Zipper in memory of its own, sized by the described
//                    fields with guard bytes behind; its first call is zip_add_folder.
// Usage: HOST SETUP.EXE WORK [DEEP PREPARED.EXE]. WORK holds src\ (made by
// host_archives.py); the archives go to WORK\out and beside the sources, and
// host_archives.py reads them afterwards with Python's zipfile and 7z. DEEP is a folder
// holding a tree "d" 2,000 levels deep; PREPARED.EXE a copy of setup.exe marked as a
// DLL, which the loader prepares in full. The loaded host also unloads and reloads
// setup.exe, and makes first calls that meet the loader's lock.
// Usage: HOST SETUP.EXE WORK unprepared: run where setup.exe's preparation fails (a
// library it imports is disabled); every call must fail and the objects still go.
// Every call's result is checked here; the exit status is the number of failed checks.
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
std::string g_deep;      // the folder holding the deep tree, or empty
std::string g_prepared;  // the copy of setup.exe that the loader prepares, or empty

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
    Derived::UnterminatePath(nullptr);
    Derived::PrepareZipPath(nullptr);
    Check(!zip->PrepareSourcePath(nullptr), "null buffers to the path helpers: refused, not followed");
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

// setup.exe could not prepare itself: every call fails, and the objects are still
// destroyed the usual way, through the virtual destructor.
void RunUnprepared(const char*) {
    Derived* zip = new Derived(At("out\\never.zip").c_str(), At("src").c_str(), false);
    const BYTE bytes[] = "x";
    const std::string file = At("src\\single\\f.txt");
    Check(!zip->OpenZip(At("out\\never.zip").c_str(), nullptr, false), "OpenZip fails");
    Check(!zip->AddFileToZip(file.c_str(), false), "AddFileToZip(path, false) fails");
    Check(!zip->AddFileToZip(file.c_str(), "kept"), "AddFileToZip(path, folder) fails");
    Check(!zip->AddFileToZip(bytes, 1, "x"), "AddFileToZip(bytes) fails");
    Check(!zip->AddFolderToZip(At("src\\tree").c_str(), false), "AddFolderToZip fails");
    Z_FileInfo info;
    zip->GetFileInfo(info);
    char path[MAX_PATH] = "a\\";
    Derived::UnterminatePath(path);
    Derived::PrepareZipPath(path);
    Derived::UnterminatePath(nullptr);
    Check(!zip->PrepareSourcePath(path) && !zip->PrepareSourcePath(nullptr), "PrepareSourcePath fails");
    SYSTEMTIME time;
    Check(!Derived::GetLastModified(file.c_str(), time), "GetLastModified fails");
    Check(!zip->CloseZip(), "CloseZip fails");
    delete static_cast<Zipper*>(zip);
    Check(true, "delete through the virtual destructor");
    { Zipper onStack(At("out\\never.zip").c_str()); }
    Check(true, "a Zipper on the host's stack goes out of scope");
    Check(!Zipper::zip_file(file.c_str()) && !Zipper::zip_folder(At("src\\tree").c_str(), false),
          "the static members fail");
    Check(!zip_file(file.c_str(), nullptr) && !zip_folder(At("src\\tree").c_str(), false, nullptr) &&
              !zip_add_file(At("out\\never.zip").c_str(), file.c_str()) &&
              !zip_add_folder(At("out\\never.zip").c_str(), At("src\\tree").c_str(), false),
          "the zip_* functions fail");
    Check(GetFileAttributesA(At("out\\never.zip").c_str()) == INVALID_FILE_ATTRIBUTES, "nothing written");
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
    // An address in the directory: relocated when the loader relocated the image.
    const ULONG_PTR indexAt = tlsDirectory->AddressOfIndex;
    const bool relocated = indexAt >= reinterpret_cast<ULONG_PTR>(base) &&
                           indexAt < reinterpret_cast<ULONG_PTR>(base) + nt->OptionalHeader.SizeOfImage;
    const DWORD* tlsIndex = reinterpret_cast<const DWORD*>(
        relocated ? indexAt : reinterpret_cast<ULONG_PTR>(base) + (indexAt - nt->OptionalHeader.ImageBase));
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
    HANDLE started;  // set once the thread runs, or null
};

DWORD WINAPI RunRace(void* parameter) {
    Race& race = *static_cast<Race*>(parameter);
    if (race.started) SetEvent(race.started);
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
    Check(reinterpret_cast<ULONG_PTR>(g_setup) == Headers()->OptionalHeader.ImageBase &&
              reinterpret_cast<HMODULE>(Headers()->OptionalHeader.ImageBase) != GetModuleHandleA(nullptr),
          "setup.exe sits at a preferred base of its own, not the host's");

    // The first calls into setup.exe, from four threads at once: one prepares the image,
    // the others wait for it.
    Race races[4];
    HANDLE start = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    HANDLE threads[4];
    for (int i = 0; i < 4; ++i) {
        const std::string stem = At("src\\race\\") + std::to_string(i);
        races[i] = Race{addFile, stem + ".zip", stem + ".txt", start, false, nullptr};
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
    unterminate(nullptr);
    prepareZip(nullptr);
    Check(!prepareSource(&object.zipper, nullptr), "null buffers to the path helpers: refused, not followed");
    SYSTEMTIME time;
    Check(lastModified(At("src\\single\\f.txt").c_str(), time) && time.wYear == 2016, "GetLastModified");
    Check(close(&object.zipper), "CloseZip");
    Check(object.zipper.archive == nullptr && object.zipper.rootFolder[0] == '\0', "closed: handle and root emptied");
    Check(open(&object.zipper, At("out\\reopened.zip").c_str(), nullptr, false), "OpenZip");
    Check(addBytes(&object.zipper, bytes, 4, "from"), "AddFileToZip after OpenZip");
    destroy(&object.zipper);
    Check(GuardIntact(object), "nothing written behind the object");

    if (!g_deep.empty()) {
        const DWORD began = GetTickCount();
        Check(zipFolder((g_deep + "\\d").c_str(), false, At("out\\deep.zip").c_str()),
              "zip_folder of a tree 2,000 levels deep");
        std::printf("info  the deep tree took %lu ms\n", GetTickCount() - began);
    }
    FreeLibrary(g_setup);
    g_setup = nullptr;
}

// --- Unloading, and first calls that meet the loader's lock ---------------------------

typedef bool (*AddFile)(const char*, const char*);

struct Loaded {
    HMODULE module;
    AddFile addFile;
};

// setup.exe loaded, optionally forced away from its preferred base (reserved first).
Loaded Load(const char* path, const IMAGE_NT_HEADERS* headers = nullptr) {
    void* reserved = headers ? VirtualAlloc(reinterpret_cast<void*>(headers->OptionalHeader.ImageBase),
                                            headers->OptionalHeader.SizeOfImage, MEM_RESERVE, PAGE_NOACCESS)
                             : nullptr;
    Loaded loaded = {LoadLibraryA(path), nullptr};
    if (reserved) VirtualFree(reserved, 0, MEM_RELEASE);
    if (loaded.module)
        loaded.addFile = reinterpret_cast<AddFile>(
            reinterpret_cast<void*>(GetProcAddress(loaded.module, "_Z12zip_add_filePKcS0_")));
    return loaded;
}

// Committed private memory of the process, summed over its address space (the heap
// and everything else the program allocated).
SIZE_T PrivateBytes() {
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    const BYTE* at = nullptr;
    while (VirtualQuery(at, &region, sizeof region) == sizeof region) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE) total += region.RegionSize;
        const BYTE* next = static_cast<const BYTE*>(region.BaseAddress) + region.RegionSize;
        if (next <= at) break;
        at = next;
    }
    return total;
}

// 200 cycles of LoadLibrary, one zip_add_file, FreeLibrary; every other one forced to
// relocate. After 20 cycles to settle, private memory may not grow by more than 1 MB
// (one cycle's deflate memory is about 580 KB).
void Cycles(const char* setupPath, const IMAGE_NT_HEADERS* headers) {
    const int kCycles = 200, kSettled = 20;
    const SIZE_T kTolerance = 1024 * 1024;
    SIZE_T settled = 0;
    for (int i = 1; i <= kCycles; ++i) {
        const Loaded setup = Load(setupPath, i % 2 ? headers : nullptr);
        const bool zipped =
            setup.addFile && setup.addFile(At("src\\cycle\\c.zip").c_str(), At("src\\cycle\\c.txt").c_str());
        if (setup.module) FreeLibrary(setup.module);
        if (!zipped) {
            std::printf("FAIL  cycle %d: load, zip_add_file and unload\n", i);
            ++g_failures;
            return;
        }
        if (i == kSettled) settled = PrivateBytes();
    }
    const SIZE_T after = PrivateBytes();
    std::printf("info  private memory after %d cycles %lu KB, after %d cycles %lu KB\n", kSettled,
                static_cast<unsigned long>(settled / 1024), kCycles, static_cast<unsigned long>(after / 1024));
    Check(after <= settled + kTolerance, "200 LoadLibrary/zip/FreeLibrary cycles keep private memory flat");
}

// The loader's lock, as the process environment block names it: whoever is inside the
// loader (or a DllMain) holds it.
CRITICAL_SECTION* LoaderLock() {
    const BYTE* peb;
#ifdef __x86_64__
    const size_t kOffset = 0x110;
    asm("movq %%gs:0x60, %0" : "=r"(peb));
#else
    const size_t kOffset = 0xa0;
    asm("movl %%fs:0x30, %0" : "=r"(peb));
#endif
    return *reinterpret_cast<CRITICAL_SECTION* const*>(peb + kOffset);
}

// Holds the loader's lock the way a DllMain runs inside it, taken and left by ntdll's own
// calls.
class LoaderLockHeld {
public:
    LoaderLockHeld() {
        const HMODULE ntdll = GetModuleHandleA("ntdll.dll");
        lock_ = reinterpret_cast<Lock>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrLockLoaderLock")));
        unlock_ = reinterpret_cast<Unlock>(reinterpret_cast<void*>(GetProcAddress(ntdll, "LdrUnlockLoaderLock")));
        if (lock_ && unlock_) lock_(0, nullptr, &cookie_);
        waitersBefore_ = LoaderLock()->LockCount;
    }
    ~LoaderLockHeld() { Release(); }
    void Release() {
        if (lock_ && unlock_ && cookie_) unlock_(0, cookie_);
        cookie_ = 0;
    }
    // Until another thread waits for the lock, at most ten seconds.
    bool AwaitWaiter() const {
        for (int i = 0; i < 2000; ++i) {
            if (LoaderLock()->LockCount > waitersBefore_) return true;
            Sleep(5);
        }
        return false;
    }

private:
    typedef LONG(NTAPI* Lock)(ULONG, ULONG*, ULONG_PTR*);
    typedef LONG(NTAPI* Unlock)(ULONG, ULONG_PTR);
    Lock lock_ = nullptr;
    Unlock unlock_ = nullptr;
    ULONG_PTR cookie_ = 0;
    LONG waitersBefore_ = 0;
};

// Ends the process when the calls under watch have not returned in time: a caller that
// waits forever cannot be asked to stop.
class Watchdog {
public:
    // Returns once the watch runs: a thread's start needs the loader's lock, which the
    // caller may take next.
    Watchdog(const char* what, DWORD milliseconds) : what_(what), milliseconds_(milliseconds) {
        done_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        running_ = CreateEventA(nullptr, TRUE, FALSE, nullptr);
        thread_ = CreateThread(nullptr, 0, Watch, this, 0, nullptr);
        WaitForSingleObject(running_, INFINITE);
        CloseHandle(running_);
    }
    // Not waited for: the watch may have to end while this thread holds the loader's lock.
    ~Watchdog() {
        SetEvent(done_);
        CloseHandle(thread_);
    }

private:
    static DWORD WINAPI Watch(void* parameter) {
        // Copied first: the object may be gone once running_ is set.
        const Watchdog& dog = *static_cast<const Watchdog*>(parameter);
        const HANDLE done = dog.done_;
        const char* what = dog.what_;
        const DWORD milliseconds = dog.milliseconds_;
        SetEvent(dog.running_);
        if (WaitForSingleObject(done, milliseconds) == WAIT_TIMEOUT) {
            std::printf("FAIL  %s: no return within %lu s\n", what, milliseconds / 1000);
            std::fflush(stdout);
            TerminateProcess(GetCurrentProcess(), 99);
        }
        CloseHandle(done);
        return 0;
    }
    const char* what_;
    DWORD milliseconds_;
    HANDLE done_, running_, thread_;
};

// A first call on a thread of its own, started and running before anyone takes the
// loader's lock (a new thread's start needs it), made when go() is called.
class FirstCall {
public:
    FirstCall(AddFile addFile, int n) {
        const std::string stem = At("src\\race\\") + std::to_string(n);
        race_ = Race{addFile, stem + ".zip", stem + ".txt", CreateEventA(nullptr, TRUE, FALSE, nullptr), false,
                     CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        thread_ = CreateThread(nullptr, 0, RunRace, &race_, 0, nullptr);
        WaitForSingleObject(race_.started, INFINITE);
    }
    ~FirstCall() {
        WaitForSingleObject(thread_, INFINITE);
        CloseHandle(thread_);
        CloseHandle(race_.start);
        CloseHandle(race_.started);
    }
    void Go() { SetEvent(race_.start); }
    bool Returned(DWORD milliseconds) { return WaitForSingleObject(thread_, milliseconds) == WAIT_OBJECT_0; }
    bool result() const { return race_.result; }
    void Kill() { TerminateThread(thread_, 1); }

private:
    Race race_;
    HANDLE thread_;
};

struct Locker {
    HANDLE locked, release;
};

DWORD WINAPI HoldLoaderLock(void* parameter) {
    Locker& locker = *static_cast<Locker*>(parameter);
    LoaderLockHeld held;
    SetEvent(locker.locked);
    WaitForSingleObject(locker.release, INFINITE);
    return 0;
}

struct InfoCall {
    void(MEMBER* fileInfo)(const void*, Counters&);
    Layout object;
    Counters counters;
    HANDLE started, go, done;
};

DWORD WINAPI RunInfoCall(void* parameter) {
    InfoCall& call = *static_cast<InfoCall*>(parameter);
    SetEvent(call.started);
    WaitForSingleObject(call.go, INFINITE);
    call.fileInfo(&call.object, call.counters);
    SetEvent(call.done);  // the thread's end waits for the loader's lock
    return 0;
}

// The loader prepared a copy of setup.exe in full (imports bound, relocations applied):
// its preparation calls nothing, not even into the loader. So a first call that needs
// nothing else either, GetFileInfo, returns while another thread holds the loader's
// lock.
void FullyPrepared() {
    const HMODULE setup = LoadLibraryA(g_prepared.c_str());
    Check(setup != nullptr, "the copy marked as a DLL loads");
    if (!setup) return;
    g_setup = setup;
    ReportLoader();
    InfoCall call = {Export<void(MEMBER*)(const void*, Counters&)>("_ZNK6Zipper11GetFileInfoER10Z_FileInfo"),
                     {nullptr, nullptr, "", {1, 2, 3}},
                     {0, 0, 0},
                     CreateEventA(nullptr, TRUE, FALSE, nullptr),
                     CreateEventA(nullptr, TRUE, FALSE, nullptr),
                     CreateEventA(nullptr, TRUE, FALSE, nullptr)};
    g_setup = nullptr;
    if (call.fileInfo) {
        // Running before anyone holds the lock: a new thread's start needs it.
        HANDLE caller = CreateThread(nullptr, 0, RunInfoCall, &call, 0, nullptr);
        WaitForSingleObject(call.started, INFINITE);
        Locker locker = {CreateEventA(nullptr, TRUE, FALSE, nullptr), CreateEventA(nullptr, TRUE, FALSE, nullptr)};
        HANDLE holder = CreateThread(nullptr, 0, HoldLoaderLock, &locker, 0, nullptr);
        WaitForSingleObject(locker.locked, INFINITE);
        SetEvent(call.go);
        const bool returned = WaitForSingleObject(call.done, 20000) == WAIT_OBJECT_0;
        SetEvent(locker.release);
        WaitForSingleObject(holder, INFINITE);
        WaitForSingleObject(caller, INFINITE);
        Check(returned && call.counters.files == 1 && call.counters.bytes == 3,
              "a fully prepared image: the first call returns while another thread holds the loader's lock");
        CloseHandle(holder);
        CloseHandle(caller);
        CloseHandle(locker.locked);
        CloseHandle(locker.release);
    }
    CloseHandle(call.started);
    CloseHandle(call.go);
    CloseHandle(call.done);
    FreeLibrary(setup);
}

// setup.exe loaded afresh, and a first call on its own thread that meets the loader's
// lock, held here, while it prepares the image; then then(setup, first, lock) with the
// lock still held, under a watchdog.
template <typename Then>
void WithFirstCallPreparing(const char* setupPath, int n, const char* what, Then then) {
    const Loaded setup = Load(setupPath);
    if (!setup.addFile) return;
    {
        FirstCall first(setup.addFile, n);
        Watchdog dog(what, 60000);
        LoaderLockHeld lock;
        first.Go();
        Check(lock.AwaitWaiter(), "the first caller meets the loader's lock while it prepares");
        then(setup, first, lock);
    }
    FreeLibrary(setup.module);
}

// A call made from inside the loader (as from a DllMain) while another thread prepares
// the image, which needs the loader: it fails at once instead of waiting for ever.
void CallFromInsideTheLoader(const char* setupPath) {
    WithFirstCallPreparing(setupPath, 1, "a call from inside the loader while another thread prepares",
                           [](const Loaded& setup, FirstCall& first, LoaderLockHeld& lock) {
                               Check(!setup.addFile(At("src\\race\\2.zip").c_str(),
                                                    At("src\\race\\2.txt").c_str()),
                                     "a call from inside the loader meanwhile fails instead of waiting");
                               lock.Release();
                               Check(first.Returned(30000) && first.result(),
                                     "the first caller finishes once the loader is free");
                           });
}

// The first caller dies while it prepares: a later caller takes over.
void FirstCallerDies(const char* setupPath) {
    WithFirstCallPreparing(setupPath, 3, "a call after the first caller died part-way",
                           [](const Loaded& setup, FirstCall& first, LoaderLockHeld& lock) {
                               first.Kill();
                               Check(first.Returned(10000), "the first caller is gone");
                               lock.Release();
                               Check(setup.addFile(At("src\\race\\3.zip").c_str(),
                                                   At("src\\race\\3.txt").c_str()),
                                     "a later caller takes over from a first caller that died part-way");
                           });
}

// What Run leaves loaded is unloaded by then.
void RunAfterUnload(const char* setupPath) {
    const Loaded probe = Load(setupPath);
    if (!probe.module) return;
    const BYTE* base = reinterpret_cast<const BYTE*>(probe.module);
    const IMAGE_NT_HEADERS* loaded =
        reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    IMAGE_NT_HEADERS headers = *loaded;
    FreeLibrary(probe.module);
    Cycles(setupPath, &headers);
    if (!g_prepared.empty()) FullyPrepared();
    CallFromInsideTheLoader(setupPath);
    FirstCallerDies(setupPath);  // last: it leaves the loader's lock with a stray wake-up
}

// setup.exe could not prepare itself: every call fails, and the object is still
// destroyed the usual way, through its own virtual table. Forced away from its
// preferred base, so that the virtual table's address needed relocating.
void RunUnprepared(const char* setupPath) {
    const Loaded probe = Load(setupPath);
    if (!probe.module) return;
    const BYTE* base = reinterpret_cast<const BYTE*>(probe.module);
    IMAGE_NT_HEADERS headers =
        *reinterpret_cast<const IMAGE_NT_HEADERS*>(base + reinterpret_cast<const IMAGE_DOS_HEADER*>(base)->e_lfanew);
    FreeLibrary(probe.module);
    g_setup = Load(setupPath, &headers).module;
    Check(g_setup && reinterpret_cast<ULONG_PTR>(g_setup) != headers.OptionalHeader.ImageBase,
          "setup.exe loaded away from its preferred base");
    if (!g_setup) return;
    auto construct = Export<void(MEMBER*)(void*, const char*, const char*, bool)>("_ZN6ZipperC1EPKcS1_b");
    auto open = Export<bool(MEMBER*)(void*, const char*, const char*, bool)>("_ZN6Zipper7OpenZipEPKcS1_b");
    auto close = Export<bool(MEMBER*)(void*)>("_ZN6Zipper8CloseZipEv");
    auto addPath = Export<bool(MEMBER*)(void*, const char*, bool)>("_ZN6Zipper12AddFileToZipEPKcb");
    auto addInFolder = Export<bool(MEMBER*)(void*, const char*, const char*)>("_ZN6Zipper12AddFileToZipEPKcS1_");
    auto addBytes = Export<bool(MEMBER*)(void*, const BYTE*, DWORD, const char*)>("_ZN6Zipper12AddFileToZipEPKhmPKc");
    auto addTree = Export<bool(MEMBER*)(void*, const char*, bool)>("_ZN6Zipper14AddFolderToZipEPKcb");
    auto unterminate = Export<void (*)(char*)>("_ZN6Zipper15UnterminatePathEPc");
    auto prepareZip = Export<void (*)(char*)>("_ZN6Zipper14PrepareZipPathEPc");
    auto prepareSource = Export<bool(MEMBER*)(const void*, char*)>("_ZNK6Zipper17PrepareSourcePathEPc");
    auto addFolder = Export<bool (*)(const char*, const char*, bool)>("_Z14zip_add_folderPKcS0_b");
    auto zipFile = Export<bool (*)(const char*, const char*)>("_Z8zip_filePKcS0_");
    if (g_failures) return;
    Guarded object;
    memset(&object, 0xA5, sizeof object);
    const std::string file = At("src\\single\\f.txt");
    construct(&object.zipper, At("out\\never.zip").c_str(), At("src").c_str(), false);
    Check(!open(&object.zipper, At("out\\never.zip").c_str(), nullptr, false), "OpenZip fails");
    const BYTE bytes[] = "x";
    Check(!addPath(&object.zipper, file.c_str(), false) && !addInFolder(&object.zipper, file.c_str(), "kept") &&
              !addBytes(&object.zipper, bytes, 1, "x") && !addTree(&object.zipper, At("src\\tree").c_str(), false),
          "every AddFileToZip and AddFolderToZip fails");
    char path[MAX_PATH] = "a\\";
    unterminate(path);
    prepareZip(path);
    unterminate(nullptr);
    Check(!prepareSource(&object.zipper, path) && !prepareSource(&object.zipper, nullptr), "PrepareSourcePath fails");
    Check(!close(&object.zipper), "CloseZip fails");
    Check(!addFolder(At("out\\never.zip").c_str(), At("src\\tree").c_str(), false) && !zipFile(file.c_str(), nullptr),
          "the zip_* functions fail");
    // As a compiler destroys an object it knows as a Zipper: through its virtual table.
    const void* const* vtable = static_cast<const void* const*>(object.zipper.vtable);
    reinterpret_cast<void(MEMBER*)(void*)>(const_cast<void*>(vtable[0]))(&object.zipper);
    Check(true, "the virtual destructor through the object's own virtual table");
    Check(GuardIntact(object), "nothing written behind the object");
    Check(GetFileAttributesA(At("out\\never.zip").c_str()) == INVALID_FILE_ATTRIBUTES, "nothing written");
}

#endif

std::wstring Wide(const std::string& text) {
    std::wstring wide(text.size() + 1, L'\0');
    wide.resize(MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &wide[0], static_cast<int>(wide.size())) - 1);
    return wide;
}

}  // namespace

int main(int argc, char** argv) {
    // Every line out at once: a host that crashes or is ended still shows how far it got.
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    const bool unprepared = argc == 4 && strcmp(argv[3], "unprepared") == 0;
    if (argc != 3 && argc != 5 && !unprepared) {
        std::printf("usage: %s SETUP.EXE WORK [DEEP PREPARED.EXE | unprepared]\n", argv[0]);
        return 100;
    }
    g_work = argv[2];
    g_wideWork = Wide(g_work);
    if (argc == 5) {
        g_deep = argv[3];
        g_prepared = argv[4];
    }
    CreateDirectoryA(At("out").c_str(), nullptr);
    if (unprepared) {
        RunUnprepared(argv[1]);
    } else {
        Run(argv[1]);
#ifndef KESTRANE_HOST_LINKED
        RunAfterUnload(argv[1]);
#endif
    }
    std::printf("%d failed\n", g_failures);
    return g_failures;
}
