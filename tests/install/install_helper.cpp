// Small tools the install tests run inside Wine, independent of the code under test:
//   install_helper putres EXE TYPE ID FILE   replaces a resource of a program
//   install_helper hold FILE READY RELEASE [delete]
//                                            keeps FILE open without sharing (with all sharing,
//                                            delete too, when asked) until RELEASE exists
//   install_helper load DLL READY RELEASE    keeps the library DLL loaded until RELEASE exists
//   install_helper mutex NAME READY RELEASE  holds the named mutex NAME until RELEASE exists
//   install_helper cwd FOLDER READY RELEASE [MS]
//                                            keeps FOLDER as its working folder until RELEASE
//                                            exists, or for MS milliseconds
//   install_helper list FOLDER               prints the tree: path, attributes, size, write and
//                                            creation time
//   install_helper folders                   prints the shell folders the install uses
//   install_helper start FOLDER PROGRAM [ARG...]
//                                            starts PROGRAM with the working folder FOLDER, as
//                                            a product starting its own update does, and ends
//                                            with its exit status
//   install_helper running NAME              exit status 0 while a process of the program file
//                                            NAME (no folder, any case) runs in the prefix
//   install_helper [anything else]           stand-in installer: writes <own file name>.started
//                                            in <temp folder>, waits (and while
//                                            <own file name>.wait exists there), then writes
//                                            <own file name>.ran with its command line; ends with
//                                            1603 when <own file name>.fail exists
#include <windows.h>
#include <shlobj.h>
#include <tlhelp32.h>

#include <cstdio>
#include <cwchar>
#include <string>
#include <vector>

namespace {

std::string Utf8(const std::wstring& text) {
    const int length = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, nullptr, 0, nullptr, nullptr);
    std::string out(length > 0 ? length - 1 : 0, '\0');
    if (length > 1) WideCharToMultiByte(CP_UTF8, 0, text.c_str(), -1, &out[0], length, nullptr, nullptr);
    return out;
}

bool ReadWholeFile(const wchar_t* path, std::vector<char>& data) {
    FILE* file = _wfopen(path, L"rb");
    if (!file) return false;
    char buffer[1 << 16];
    size_t got;
    while ((got = fread(buffer, 1, sizeof buffer, file)) > 0) data.insert(data.end(), buffer, buffer + got);
    fclose(file);
    return true;
}

bool WriteWholeFile(const std::wstring& path, const std::string& text) {
    FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    fwrite(text.data(), 1, text.size(), file);
    return fclose(file) == 0;
}

BOOL CALLBACK CollectLanguage(HMODULE, LPCWSTR, LPCWSTR, WORD language, LONG_PTR list) {
    reinterpret_cast<std::vector<WORD>*>(list)->push_back(language);
    return TRUE;
}

int PutResource(const wchar_t* exe, const wchar_t* type, const wchar_t* id, const wchar_t* source) {
    std::vector<char> data;
    if (!ReadWholeFile(source, data)) return 3;
    const LPCWSTR name = MAKEINTRESOURCEW(_wtoi(id));
    // The new data replaces the resource in every language it had.
    std::vector<WORD> languages;
    if (HMODULE image = LoadLibraryExW(exe, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {
        EnumResourceLanguagesW(image, type, name, CollectLanguage, reinterpret_cast<LONG_PTR>(&languages));
        FreeLibrary(image);
    }
    if (languages.empty()) languages.push_back(MAKELANGID(LANG_NEUTRAL, SUBLANG_NEUTRAL));
    HANDLE update = BeginUpdateResourceW(exe, FALSE);
    if (!update) return 4;
    for (size_t i = 1; i < languages.size(); ++i) UpdateResourceW(update, type, name, languages[i], nullptr, 0);
    if (!UpdateResourceW(update, type, name, languages[0], data.data(), static_cast<DWORD>(data.size()))) {
        EndUpdateResourceW(update, TRUE);
        return 5;
    }
    return EndUpdateResourceW(update, FALSE) ? 0 : 6;
}

void WaitForRelease(const wchar_t* ready, const wchar_t* release) {
    WriteWholeFile(ready, "held");
    for (int i = 0; i < 1200 && GetFileAttributesW(release) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
}

int Hold(const wchar_t* path, const wchar_t* ready, const wchar_t* release, bool shareAll) {
    const DWORD share = shareAll ? FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE : 0;
    HANDLE file = CreateFileW(path, GENERIC_READ, share, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 3;
    WaitForRelease(ready, release);
    CloseHandle(file);
    return 0;
}

// A host of the product's library: only an image mapping, no open handle.
int Load(const wchar_t* path, const wchar_t* ready, const wchar_t* release) {
    HMODULE library = LoadLibraryW(path);
    if (!library) return 3;
    WaitForRelease(ready, release);
    FreeLibrary(library);
    return 0;
}

int HoldMutex(const wchar_t* name, const wchar_t* ready, const wchar_t* release) {
    HANDLE mutex = CreateMutexW(nullptr, TRUE, name);
    if (!mutex) return 3;
    WaitForRelease(ready, release);
    CloseHandle(mutex);
    return 0;
}

// What a program started with FOLDER as its working folder does to it: on Windows the
// folder cannot be renamed meanwhile.
int HoldAsWorkingFolder(const wchar_t* folder, const wchar_t* ready, const wchar_t* release, const wchar_t* ms) {
    if (!SetCurrentDirectoryW(folder)) return 3;
    if (!ms) {
        WaitForRelease(ready, release);
    } else {
        WriteWholeFile(ready, "held");
        Sleep(static_cast<DWORD>(_wtoi(ms)));
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    SetCurrentDirectoryW(temp);
    return 0;
}

unsigned long long Ticks(const FILETIME& time) {
    return (static_cast<unsigned long long>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
}

void List(const std::wstring& folder, const std::wstring& relative) {
    WIN32_FIND_DATAW found;
    HANDLE find = FindFirstFileW((folder + L"\\*").c_str(), &found);
    if (find == INVALID_HANDLE_VALUE) return;
    do {
        const std::wstring name = found.cFileName;
        if (name == L"." || name == L"..") continue;
        const std::wstring path = relative.empty() ? name : relative + L"/" + name;
        const unsigned long long size =
            (static_cast<unsigned long long>(found.nFileSizeHigh) << 32) | found.nFileSizeLow;
        std::printf("%s\t%lu\t%llu\t%llu\t%llu\n", Utf8(path).c_str(), found.dwFileAttributes, size,
                    Ticks(found.ftLastWriteTime), Ticks(found.ftCreationTime));
        if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) List(folder + L"\\" + name, path);
    } while (FindNextFileW(find, &found));
    FindClose(find);
}

void PrintFolders() {
    const struct {
        const char* name;
        int csidl;
    } folders[] = {{"appdata", CSIDL_APPDATA},
                   {"programs", CSIDL_PROGRAMS},
                   {"desktop", CSIDL_DESKTOPDIRECTORY},
                   {"common_programs", CSIDL_COMMON_PROGRAMS},
                   {"common_desktop", CSIDL_COMMON_DESKTOPDIRECTORY},
                   {"startup", CSIDL_STARTUP},
                   {"common_startup", CSIDL_COMMON_STARTUP}};
    for (const auto& folder : folders) {
        wchar_t path[MAX_PATH] = {};
        SHGetSpecialFolderPathW(nullptr, path, folder.csidl, FALSE);
        std::printf("%s=%s\n", folder.name, Utf8(path).c_str());
    }
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    std::printf("temp=%s\n", Utf8(temp).c_str());
}

int Start(int argc, wchar_t** argv) {
    std::wstring command = L"\"" + std::wstring(argv[3]) + L"\"";
    for (int i = 4; i < argc; ++i) command += L" " + std::wstring(argv[i]);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, argv[2], &startup, &process))
        return 2;
    CloseHandle(process.hThread);
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD code = 2;
    GetExitCodeProcess(process.hProcess, &code);
    CloseHandle(process.hProcess);
    return static_cast<int>(code);
}

// A snapshot handle, closed when the object goes.
class Snapshot {
public:
    Snapshot() : m_handle(CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0)) {}
    ~Snapshot() {
        if (m_handle != INVALID_HANDLE_VALUE) CloseHandle(m_handle);
    }
    Snapshot(const Snapshot&) = delete;
    Snapshot& operator=(const Snapshot&) = delete;
    HANDLE get() const { return m_handle; }

private:
    HANDLE m_handle;
};

// 0: such a process runs; 1: none; 2: the processes cannot be listed.
int Running(const wchar_t* name) {
    Snapshot snapshot;
    if (snapshot.get() == INVALID_HANDLE_VALUE) return 2;
    PROCESSENTRY32W entry = {};
    entry.dwSize = sizeof entry;
    for (BOOL more = Process32FirstW(snapshot.get(), &entry); more; more = Process32NextW(snapshot.get(), &entry))
        if (_wcsicmp(entry.szExeFile, name) == 0) return 0;
    return 1;
}

int StandIn() {
    wchar_t self[MAX_PATH] = {}, temp[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    GetTempPathW(MAX_PATH, temp);
    const wchar_t* name = wcsrchr(self, L'\\');
    name = name ? name + 1 : self;
    const std::wstring marker = std::wstring(temp) + name;
    // The caller got this far: everything before this step is done.
    if (!WriteWholeFile(marker + L".started", "")) return 1;
    // Long enough that a caller which does not wait would finish first.
    Sleep(1500);
    // <name>.wait keeps it running (its caller busy) until the test removes it; on a
    // busy machine that may take minutes. The test's prefix ends it at the latest.
    for (int i = 0; i < 18000 && GetFileAttributesW((marker + L".wait").c_str()) != INVALID_FILE_ATTRIBUTES; ++i)
        Sleep(100);
    if (!WriteWholeFile(marker + L".ran", Utf8(GetCommandLineW()))) return 1;
    // <name>.fail makes it end as a failed installer does.
    return GetFileAttributesW((marker + L".fail").c_str()) != INVALID_FILE_ATTRIBUTES ? 1603 : 0;
}

}  // namespace

int wmain(int argc, wchar_t** argv) {
    if (argc == 6 && wcscmp(argv[1], L"putres") == 0) return PutResource(argv[2], argv[3], argv[4], argv[5]);
    if ((argc == 5 || argc == 6) && wcscmp(argv[1], L"hold") == 0)
        return Hold(argv[2], argv[3], argv[4], argc == 6 && wcscmp(argv[5], L"delete") == 0);
    if (argc == 5 && wcscmp(argv[1], L"load") == 0) return Load(argv[2], argv[3], argv[4]);
    if (argc == 5 && wcscmp(argv[1], L"mutex") == 0) return HoldMutex(argv[2], argv[3], argv[4]);
    if ((argc == 5 || argc == 6) && wcscmp(argv[1], L"cwd") == 0)
        return HoldAsWorkingFolder(argv[2], argv[3], argv[4], argc == 6 ? argv[5] : nullptr);
    if (argc == 3 && wcscmp(argv[1], L"list") == 0) {
        List(argv[2], L"");
        return 0;
    }
    if (argc >= 4 && wcscmp(argv[1], L"start") == 0) return Start(argc, argv);
    if (argc == 3 && wcscmp(argv[1], L"running") == 0) return Running(argv[2]);
    if (argc == 2 && wcscmp(argv[1], L"folders") == 0) {
        PrintFolders();
        return 0;
    }
    return StandIn();
}
