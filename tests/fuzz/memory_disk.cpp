// The Win32 calls of standin/windows.h over a drive in memory, code page 936 through
// iconv, and minizip's file layer (fill_fopen64_filefunc) over the same drive.
// Deliberately simple: no sharing modes, no links, no short names, no device names,
// no alternate streams, local time equal to UTC, paths from C:\ only.
#include "memory_disk.h"

#include <iconv.h>
#include <ioapi.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <set>
#include <vector>

#include <shellapi.h>

namespace memory_disk {

namespace {

// An open file. Its node stays put: a file cannot be deleted while it is open.
struct Open {
    // The folded key this handle was opened with; HasOpenHandle compares against it.
    std::string key;
    // Points into Disk::nodes; std::map keeps element addresses stable while other keys are
    // inserted or erased.
    Node* node;
    // Byte offset of the next read or write; after a seek it may lie past the end of the data.
    uint64_t position;
    // Set when the file was opened with GENERIC_WRITE; WriteFile and SetFileTime require it.
    bool write;
};

// The whole drive: nodes keyed by the folded full path, such as "C:\OUT\DEST", the live handles,
// and the counter that gives each added node its file index.
struct Disk {
    std::map<std::string, Node> nodes;
    std::set<Open*> handles;
    // Reset does not rewind this counter, so indexes stay distinct across runs as well as within
    // one.
    DWORD nextIndex = 1;
};

// As a function-local static, one drive is built on first use and shared by every function in this
// file.
Disk& TheDisk() {
    static Disk disk;
    return disk;
}

// Goes through the IsDBCSLeadByte defined further down, so lead bytes are 0x81 to 0xFE.
bool Lead(char c) { return IsDBCSLeadByte(static_cast<BYTE>(c)) != 0; }

// Characters of code page 936 text: one byte, or a lead byte and its trail.
std::vector<std::string> Characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        // A lead byte in the last position stands alone. Pairing a lead byte with its trail keeps
        // a trail byte equal to '\', as in "\x81\x5C", from being taken for a separator by Resolve
        // and ParentKey.
        const size_t n = Lead(text[i]) && i + 1 < text.size() ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

// Only single-byte a to z are upper-cased; two-byte characters pass unchanged even when their
// trail byte is a letter, so "c:\out\Dest" folds to "C:\OUT\DEST".
std::string Fold(const std::string& path) {
    std::string out;
    for (const std::string& c : Characters(path)) {
        if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') out += static_cast<char>(c[0] - 'a' + 'A');
        else out += c;
    }
    return out;
}

// What GetFullPathName makes of a path: separators turned and collapsed, "." and ".."
// resolved (".." stops at the root), trailing points and spaces cut from the last
// component. Empty when it is not a path on C: (UNC and device paths are not modelled).
std::string Resolve(const std::string& given) {
    std::string path;
    // '/' is turned into '\' only when it is a whole character, not when it is a trail byte.
    for (const std::string& c : Characters(given)) path += c == "/" ? std::string("\\") : c;
    // Every caller treats the empty result as failure.
    if (path.empty() || path.compare(0, 2, "\\\\") == 0) return std::string();
    if (path.size() >= 2 && path[1] == ':') {
        // OR-ing with 0x20 lower-cases an ASCII letter, so "c:" and "C:" both pass. "C:foo" is
        // taken as "C:\foo", the current folder being the root.
        if ((path[0] | 0x20) != 'c') return std::string();
        path = "C:\\" + path.substr(2);
    } else if (path[0] == '\\') {
        path = "C:" + path;
    } else {
        path = "C:\\" + path;
    }
    // A final '\' that is the trail byte of a two-byte character is not a separator; path holds at
    // least "C:\", so the index size-2 exists.
    const bool trailing = path.back() == '\\' && !Lead(path[path.size() - 2]);
    std::vector<std::string> parts;
    std::string part;
    // Empty parts, which come from doubled separators, and "." parts are dropped, so "out//dest"
    // yields out and dest.
    auto flush = [&parts, &part]() {
        if (part == "..") {
            if (!parts.empty()) parts.pop_back();
        } else if (!part.empty() && part != ".") {
            parts.push_back(part);
        }
        part.clear();
    };
    // The "C:\" prefix is skipped, and splitting goes character by character as in Characters.
    for (const std::string& c : Characters(path.substr(3))) {
        if (c == "\\") flush();
        else part += c;
    }
    // Trimming happens only when no separator follows the last component. A last component made
    // only of points, such as "...", trims to empty and is then dropped by flush.
    if (!trailing) {
        std::vector<std::string> chars = Characters(part);
        while (!chars.empty() && (chars.back() == "." || chars.back() == " ")) chars.pop_back();
        part.clear();
        for (const std::string& c : chars) part += c;
    }
    flush();
    // Worked example: "c:/out//dest/../flat. " gives "C:\out\flat". The given case is kept here;
    // KeyOf folds it later.
    std::string full = "C:\\";
    for (size_t i = 0; i < parts.size(); ++i) full += (i ? "\\" : "") + parts[i];
    // The root already ends in '\', so a trailing separator is added back only when there are
    // components.
    if (trailing && !parts.empty()) full += '\\';
    return full;
}

// Gives the key up to its last separator, or "C:\" for a child of the root: "C:\OUT\DEST" gives
// "C:\OUT", and "C:\IN" gives "C:\". The root, and any key without a separator, give "".
std::string ParentKey(const std::string& key) {
    size_t cut = std::string::npos;
    size_t i = 0;
    for (const std::string& c : Characters(key)) {
        if (c == "\\") cut = i;
        i += c.size();
    }
    if (cut == std::string::npos || key.size() <= 3) return std::string();
    // A cut below 3 means the only separator is the root's own.
    return key.substr(0, cut < 3 ? 3 : cut);
}

// The node key of a path; empty when it does not resolve.
std::string KeyOf(const std::string& path) {
    std::string full = Resolve(path);
    // Dropping the trailing separator, except the root's, makes "C:\out\" and "c:/OUT" share the
    // key "C:\OUT".
    if (full.size() > 3 && full.back() == '\\') full.pop_back();
    return Fold(full);
}

// The pointer stays valid until that key is erased or Reset clears the map.
Node* Find(const std::string& key) {
    auto found = TheDisk().nodes.find(key);
    return found == TheDisk().nodes.end() ? nullptr : &found->second;
}

// Creation needs an existing folder as parent; no intermediate folders are made.
bool ParentIsFolder(const std::string& key) {
    const Node* parent = Find(ParentKey(key));
    return parent && parent->folder;
}

// operator[] followed by Node() wipes any existing entry at key, so putting a file over a node
// replaces it entirely and gives it a fresh index. Files get the same attribute value that
// CreateFileA sets when it truncates.
Node& Add(const std::string& key, const std::string& path, bool folder) {
    Node& node = TheDisk().nodes[key];
    node = Node();
    node.path = path;
    node.folder = folder;
    node.attributes = folder ? FILE_ATTRIBUTE_DIRECTORY : 0x20;
    node.index = TheDisk().nextIndex++;
    return node;
}

// A linear scan over the live handles, comparing folded keys.
bool HasOpenHandle(const std::string& key) {
    for (const Open* open : TheDisk().handles)
        if (open->key == key) return true;
    return false;
}

// A handle is the Open pointer itself and counts only while it is in the set, so closed or unknown
// handles give nullptr and every caller then returns failure.
Open* OpenOf(HANDLE handle) {
    Open* open = static_cast<Open*>(handle);
    return TheDisk().handles.count(open) ? open : nullptr;
}

std::string Narrow(const wchar_t* text) {
    BOOL lost = FALSE;
    // The first call only measures, and its size counts the terminator; the second call converts,
    // and resize(size - 1) drops the terminator. Both calls go to the WideCharToMultiByte below,
    // which treats any code page other than CP_UTF8 as GBK.
    const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, &lost);
    if (size <= 0 || lost) return std::string("\x01");  // resolves to nothing on the drive
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], size, nullptr, nullptr);
    out.resize(static_cast<size_t>(size - 1));
    return out;
}

// iconv between a code page and wchar_t, character by character on failure.
struct Converter {
    // iconv_open returns (iconv_t)-1 for an unknown pair, and the destructor closes only a
    // descriptor that really opened.
    iconv_t cd;
    Converter(const char* to, const char* from) : cd(iconv_open(to, from)) {}
    ~Converter() {
        if (cd != reinterpret_cast<iconv_t>(-1)) iconv_close(cd);
    }
};

const char* Charset(UINT codePage) { return codePage == CP_UTF8 ? "UTF-8" : "GBK"; }

}  // namespace

// Every Open is freed and the drive is emptied except for a fresh root. nextIndex keeps counting,
// and handles from before become unknown to OpenOf.
void Reset() {
    Disk& disk = TheDisk();
    for (Open* open : disk.handles) delete open;
    disk.handles.clear();
    disk.nodes.clear();
    Add("C:\\", "C:\\", true);
}

// The parent is not checked, so setup can place folders in any order; an existing node at the key,
// whether file or folder, is left as it is.
void PutFolder(const std::string& path) {
    if (!Find(KeyOf(path))) Add(KeyOf(path), Resolve(path), true);
}

// Replaces any node at that key and, like PutFolder, does not check the parent.
void PutFile(const std::string& path, const uint8_t* data, size_t size) {
    Add(KeyOf(path), Resolve(path), false).data.assign(reinterpret_cast<const char*>(data), size);
}

const std::map<std::string, Node>& Nodes() { return TheDisk().nodes; }

// Zero means every CreateFileA handle has gone back through CloseHandle.
size_t OpenHandles() { return TheDisk().handles.size(); }

}  // namespace memory_disk

using memory_disk::Node;

// Always 936, so CP_ACP text is read as GBK.
UINT GetACP(void) { return 936; }

BOOL IsDBCSLeadByte(BYTE c) { return c >= 0x81 && c <= 0xFE; }

int MultiByteToWideChar(UINT codePage, DWORD flags, const char* text, int length, wchar_t* out, int size) {
    // Both converters are opened once, on the first call.
    static memory_disk::Converter gbk("WCHAR_T", "GBK"), utf8("WCHAR_T", "UTF-8");
    const iconv_t cd = (codePage == CP_UTF8 ? utf8 : gbk).cd;
    // A negative length also converts and counts the terminator, as Win32 does.
    const size_t inLength = length < 0 ? std::strlen(text) + 1 : static_cast<size_t>(length);
    std::vector<wchar_t> wide;
    char* in = const_cast<char*>(text);
    size_t inLeft = inLength;
    // Clears any shift state left over from an earlier call.
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Converts in pieces of 64 wide characters; E2BIG only means the piece is full, and the next
    // pass resumes where iconv stopped.
    while (inLeft > 0) {
        wchar_t piece[64];
        char* to = reinterpret_cast<char*>(piece);
        size_t toLeft = sizeof piece;
        const size_t done = iconv(cd, &in, &inLeft, &to, &toLeft);
        wide.insert(wide.end(), piece, reinterpret_cast<wchar_t*>(to));
        // Any other error, whether an invalid sequence or one cut off by the end of input, either
        // fails the whole call under MB_ERR_INVALID_CHARS or adds U+FFFD (UTF-8) or '?' (GBK) and
        // skips one byte. A lone "\x81" at the end gives one '?'.
        if (done == static_cast<size_t>(-1) && errno != E2BIG) {
            if (flags & MB_ERR_INVALID_CHARS) return 0;
            wide.push_back(codePage == CP_UTF8 ? L'\xfffd' : L'?');
            ++in;
            --inLeft;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        }
    }
    // A size of 0 asks only for the length; a buffer that is too small gets 0 and nothing is
    // written.
    if (size == 0) return static_cast<int>(wide.size());
    if (wide.size() > static_cast<size_t>(size)) return 0;
    std::copy(wide.begin(), wide.end(), out);
    return static_cast<int>(wide.size());
}

int WideCharToMultiByte(UINT codePage, DWORD, const wchar_t* text, int length, char* out, int size, const char*,
                        BOOL* usedDefault) {
    static memory_disk::Converter gbk("GBK", "WCHAR_T"), utf8("UTF-8", "WCHAR_T");
    const iconv_t cd = (codePage == CP_UTF8 ? utf8 : gbk).cd;
    const size_t inLength = length < 0 ? wcslen(text) + 1 : static_cast<size_t>(length);
    if (usedDefault) *usedDefault = FALSE;
    std::string narrow;
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    // Converting one wchar_t at a time turns each unconvertible character into exactly one '?' and
    // sets usedDefault. The flags and the default-character argument are ignored.
    for (size_t i = 0; i < inLength; ++i) {
        char piece[8];
        char* in = reinterpret_cast<char*>(const_cast<wchar_t*>(text + i));
        size_t inLeft = sizeof(wchar_t);
        char* to = piece;
        size_t toLeft = sizeof piece;
        if (iconv(cd, &in, &inLeft, &to, &toLeft) == static_cast<size_t>(-1)) {
            narrow += '?';
            if (usedDefault) *usedDefault = TRUE;
            iconv(cd, nullptr, nullptr, nullptr, nullptr);
        } else {
            narrow.append(piece, to);
        }
    }
    // The same size rules as in MultiByteToWideChar apply.
    if (size == 0) return static_cast<int>(narrow.size());
    if (narrow.size() > static_cast<size_t>(size)) return 0;
    std::memcpy(out, narrow.data(), narrow.size());
    return static_cast<int>(narrow.size());
}

DWORD GetFullPathNameA(const char* path, DWORD size, char* out, char** filePart) {
    // A null path resolves like "" and fails with 0. A short buffer gets back the size needed
    // including the terminator, and success returns the length without it. filePart is always set
    // to nullptr.
    const std::string full = memory_disk::Resolve(path ? path : "");
    if (full.empty()) return 0;
    if (full.size() + 1 > size) return static_cast<DWORD>(full.size() + 1);
    std::memcpy(out, full.c_str(), full.size() + 1);
    if (filePart) *filePart = nullptr;
    return static_cast<DWORD>(full.size());
}

DWORD GetFullPathNameW(const wchar_t* path, DWORD size, wchar_t* out, wchar_t** filePart) {
    const std::string full = memory_disk::Resolve(memory_disk::Narrow(path));
    if (full.empty()) return 0;
    // The length counts the terminator, hence length - 1 on success and length when the buffer is
    // short.
    const int length = MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, nullptr, 0);
    if (length <= 0) return 0;
    if (static_cast<DWORD>(length) > size) return static_cast<DWORD>(length);
    MultiByteToWideChar(CP_ACP, 0, full.c_str(), -1, out, length);
    if (filePart) *filePart = nullptr;
    return static_cast<DWORD>(length - 1);
}

DWORD GetFileAttributesA(const char* path) {
    // The lookup uses the folded key, so the case and separators of path do not matter.
    const Node* node = memory_disk::Find(memory_disk::KeyOf(path));
    return node ? node->attributes : INVALID_FILE_ATTRIBUTES;
}

DWORD GetFileAttributesW(const wchar_t* path) { return GetFileAttributesA(memory_disk::Narrow(path).c_str()); }

BOOL SetFileAttributesA(const char* path, DWORD attributes) {
    Node* node = memory_disk::Find(memory_disk::KeyOf(path));
    if (!node) return FALSE;
    // Only the bits in settable are kept, and a folder keeps FILE_ATTRIBUTE_DIRECTORY whatever is
    // passed. A file left with no bits reads FILE_ATTRIBUTE_NORMAL.
    const DWORD settable = 0x1 | 0x2 | 0x4 | 0x20 | 0x100 | 0x1000 | 0x2000;
    node->attributes = (attributes & settable) | (node->folder ? FILE_ATTRIBUTE_DIRECTORY : 0);
    if (node->attributes == 0) node->attributes = FILE_ATTRIBUTE_NORMAL;
    return TRUE;
}

BOOL SetFileAttributesW(const wchar_t* path, DWORD attributes) {
    return SetFileAttributesA(memory_disk::Narrow(path).c_str(), attributes);
}

BOOL CreateDirectoryA(const char* path, LPSECURITY_ATTRIBUTES) {
    const std::string key = memory_disk::KeyOf(path);
    // The call fails when the path does not resolve, anything already exists there, or the parent
    // is not a folder; one level is made per call, and the stored path keeps the caller's case.
    if (key.empty() || memory_disk::Find(key) || !memory_disk::ParentIsFolder(key)) return FALSE;
    memory_disk::Add(key, memory_disk::Resolve(path), true);
    return TRUE;
}

BOOL CreateDirectoryW(const wchar_t* path, LPSECURITY_ATTRIBUTES) {
    return CreateDirectoryA(memory_disk::Narrow(path).c_str(), nullptr);
}

BOOL RemoveDirectoryW(const wchar_t* path) {
    const std::string key = memory_disk::KeyOf(memory_disk::Narrow(path));
    const Node* node = memory_disk::Find(key);
    // The root is refused by its three-byte key "C:\". Any folder that is some node's parent is
    // refused too, which makes removal need an empty folder, and the check scans every node.
    if (!node || !node->folder || key.size() <= 3 || memory_disk::HasOpenHandle(key)) return FALSE;
    for (const auto& other : memory_disk::Nodes())
        if (memory_disk::ParentKey(other.first) == key) return FALSE;
    memory_disk::TheDisk().nodes.erase(key);
    return TRUE;
}

BOOL DeleteFileA(const char* path) {
    const std::string key = memory_disk::KeyOf(path);
    const Node* node = memory_disk::Find(key);
    // Folders, read-only files and files with an open handle are refused.
    if (!node || node->folder || (node->attributes & FILE_ATTRIBUTE_READONLY) || memory_disk::HasOpenHandle(key))
        return FALSE;
    memory_disk::TheDisk().nodes.erase(key);
    return TRUE;
}

BOOL DeleteFileW(const wchar_t* path) { return DeleteFileA(memory_disk::Narrow(path).c_str()); }

HANDLE CreateFileA(const char* path, DWORD access, DWORD, LPSECURITY_ATTRIBUTES, DWORD disposition, DWORD flags,
                   HANDLE) {
    // Share mode, security and template are ignored; only CREATE_ALWAYS and OPEN_EXISTING are
    // handled, and any other disposition fails.
    const std::string key = memory_disk::KeyOf(path);
    if (key.empty()) return INVALID_HANDLE_VALUE;
    Node* node = memory_disk::Find(key);
    const bool write = (access & GENERIC_WRITE) != 0;
    if (disposition == CREATE_ALWAYS) {
        // An existing folder, or a file marked read-only, hidden or system, is not overwritten.
        if (node && (node->folder || (node->attributes & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN |
                                                          FILE_ATTRIBUTE_SYSTEM))))
            return INVALID_HANDLE_VALUE;
        if (!node) {
            if (!memory_disk::ParentIsFolder(key)) return INVALID_HANDLE_VALUE;
            node = &memory_disk::Add(key, memory_disk::Resolve(path), false);
        }
        // An existing file is truncated in place: its node, its index, its times and any handles
        // to it survive, and only the data and attributes are reset.
        node->data.clear();
        node->attributes = 0x20;
    } else if (disposition == OPEN_EXISTING) {
        // A folder opens only with FILE_FLAG_BACKUP_SEMANTICS; ReadFile and WriteFile then refuse
        // that handle.
        if (!node || (node->folder && !(flags & FILE_FLAG_BACKUP_SEMANTICS))) return INVALID_HANDLE_VALUE;
        if (write && (node->attributes & FILE_ATTRIBUTE_READONLY)) return INVALID_HANDLE_VALUE;
    } else {
        return INVALID_HANDLE_VALUE;
    }
    // The handle starts at offset 0 and lives until CloseHandle deletes it.
    memory_disk::Open* open = new memory_disk::Open{key, node, 0, write};
    memory_disk::TheDisk().handles.insert(open);
    return open;
}

BOOL CloseHandle(HANDLE handle) {
    memory_disk::Open* open = memory_disk::OpenOf(handle);
    // A second close of the same handle finds nothing and returns FALSE.
    if (!open) return FALSE;
    memory_disk::TheDisk().handles.erase(open);
    delete open;
    return TRUE;
}

BOOL ReadFile(HANDLE file, void* buffer, DWORD size, DWORD* read, LPOVERLAPPED) {
    memory_disk::Open* open = memory_disk::OpenOf(file);
    Node* node = open ? open->node : nullptr;
    if (!node || node->folder) return FALSE;
    // A position at or past the end leaves 0 bytes to read; the call still succeeds with *read set
    // to 0, which is how the end of the file shows.
    const uint64_t left = open->position < node->data.size() ? node->data.size() - open->position : 0;
    const DWORD n = static_cast<DWORD>(size < left ? size : left);
    std::memcpy(buffer, node->data.data() + open->position, n);
    open->position += n;
    if (read) *read = n;
    return TRUE;
}

BOOL WriteFile(HANDLE file, const void* data, DWORD size, DWORD* written, LPOVERLAPPED) {
    memory_disk::Open* open = memory_disk::OpenOf(file);
    Node* node = open ? open->node : nullptr;
    if (!node || node->folder || !open->write) return FALSE;
    // Writing past the end grows the data and zero-fills the gap: a 4-byte file written with 2
    // bytes at position 10 becomes 12 bytes long, with bytes 4 to 9 set to zero.
    if (node->data.size() < open->position + size) node->data.resize(open->position + size);
    std::memcpy(&node->data[open->position], data, size);
    open->position += size;
    if (written) *written = size;
    return TRUE;
}

BOOL GetFileTime(HANDLE file, FILETIME* created, FILETIME* accessed, FILETIME* written) {
    memory_disk::Open* open = memory_disk::OpenOf(file);
    const Node* node = open ? open->node : nullptr;
    if (!node) return FALSE;
    if (created) *created = node->created;
    if (accessed) *accessed = node->accessed;
    if (written) *written = node->written;
    return TRUE;
}

BOOL SetFileTime(HANDLE file, const FILETIME* created, const FILETIME* accessed, const FILETIME* written) {
    memory_disk::Open* open = memory_disk::OpenOf(file);
    Node* node = open ? open->node : nullptr;
    // Setting times needs a handle opened for writing.
    if (!node || !open->write) return FALSE;
    if (created) node->created = *created;
    if (accessed) node->accessed = *accessed;
    if (written) node->written = *written;
    return TRUE;
}

BOOL GetFileInformationByHandle(HANDLE file, BY_HANDLE_FILE_INFORMATION* info) {
    memory_disk::Open* open = memory_disk::OpenOf(file);
    const Node* node = open ? open->node : nullptr;
    if (!node) return FALSE;
    *info = BY_HANDLE_FILE_INFORMATION();
    // The struct is zeroed first, so fields that are not modelled read 0. The size is split into
    // 32-bit halves, and the index is the counter value from Add.
    info->dwFileAttributes = node->attributes;
    info->ftCreationTime = node->created;
    info->ftLastAccessTime = node->accessed;
    info->ftLastWriteTime = node->written;
    info->dwVolumeSerialNumber = 0xC0FFEE;
    info->nFileSizeLow = static_cast<DWORD>(node->data.size());
    info->nFileSizeHigh = static_cast<DWORD>(static_cast<uint64_t>(node->data.size()) >> 32);
    info->nNumberOfLinks = 1;
    info->nFileIndexLow = node->index;
    return TRUE;
}

BOOL DosDateTimeToFileTime(WORD date, WORD time, FILETIME* out) {
    // DOS fields: day in bits 0-4, month in 5-8, years since 1980 in 9-15, seconds/2 in 0-4,
    // minute in 5-10, hour in 11-15. A seconds field of 31 gives 62 and fails. The day is not
    // checked against the month's length.
    const int day = date & 31, month = (date >> 5) & 15, year = 1980 + (date >> 9);
    const int second = (time & 31) * 2, minute = (time >> 5) & 63, hour = time >> 11;
    if (day == 0 || month == 0 || month > 12 || hour > 23 || minute > 59 || second > 59) return FALSE;
    // Days from 1601-01-01 (civil calendar arithmetic).
    const int y = month <= 2 ? year - 1 : year;
    // Years are counted from March, so a leap day closes its year. era and yoe split the years
    // into 400-year cycles of 146097 days, and doy is the day within the March-based year.
    const int era = y / 400, yoe = y - era * 400;
    const int doy = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    // Subtracting 584694 makes 1601-01-01 day 0. For example, DOS date 33 (1980-01-01) gives y
    // 1979, era 4, yoe 379, doy 306 and days 138426.
    const long long days = era * 146097LL + yoe * 365 + yoe / 4 - yoe / 100 + doy - 584694;
    // Multiplying seconds by 10^7 gives FILETIME's 100-nanosecond ticks, which are then split into
    // low and high DWORDs.
    const unsigned long long ticks =
        ((static_cast<unsigned long long>(days) * 86400ULL) + hour * 3600 + minute * 60 + second) * 10000000ULL;
    out->dwLowDateTime = static_cast<DWORD>(ticks);
    out->dwHighDateTime = static_cast<DWORD>(ticks >> 32);
    return TRUE;
}

BOOL LocalFileTimeToFileTime(const FILETIME* local, FILETIME* utc) {
    *utc = *local;
    return TRUE;
}

// Folder listing is not modelled: every search finds nothing, so code that lists a folder sees it
// empty, and FindClose fails because no search handle ever exists.
HANDLE FindFirstFileA(const char*, WIN32_FIND_DATAA*) { return INVALID_HANDLE_VALUE; }
HANDLE FindFirstFileW(const wchar_t*, WIN32_FIND_DATAW*) { return INVALID_HANDLE_VALUE; }
BOOL FindNextFileA(HANDLE, WIN32_FIND_DATAA*) { return FALSE; }
BOOL FindNextFileW(HANDLE, WIN32_FIND_DATAW*) { return FALSE; }
BOOL FindClose(HANDLE) { return FALSE; }
// strcasecmp ignores ASCII case only.
int lstrcmpiA(const char* a, const char* b) { return strcasecmp(a, b); }
// Always nonzero, which the caller takes as failure.
int SHFileOperationA(SHFILEOPSTRUCTA*) { return 1; }
int SHFileOperationW(SHFILEOPSTRUCTW*) { return 1; }

// minizip's file layer over the drive: unzOpen reaches the archive through this.
namespace {

voidpf ZCALLBACK ZipOpen(voidpf, const void* filename, int mode) {
    // Only read modes open. The stream handed to minizip is the Open pointer from CreateFileA, and
    // a failed open becomes the nullptr that minizip expects.
    if (!filename || (mode & ZLIB_FILEFUNC_MODE_WRITE)) return nullptr;
    HANDLE file = CreateFileA(static_cast<const char*>(filename), GENERIC_READ, FILE_SHARE_READ, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    return file == INVALID_HANDLE_VALUE ? nullptr : file;
}

// minizip reads its headers a byte at a time: the stream is taken to be the handle
// ZipOpen gave, without the checks of ReadFile.
uLong ZCALLBACK ZipRead(voidpf, voidpf stream, void* buffer, uLong size) {
    memory_disk::Open* open = static_cast<memory_disk::Open*>(stream);
    const std::string& data = open->node->data;
    const uint64_t left = open->position < data.size() ? data.size() - open->position : 0;
    // Past the end nothing is copied and 0 comes back, which minizip sees as a short read; a
    // request for one byte copies that byte directly.
    const uLong n = size < left ? size : static_cast<uLong>(left);
    if (n == 1) *static_cast<char*>(buffer) = data[open->position];
    else if (n > 0) std::memcpy(buffer, data.data() + open->position, n);
    open->position += n;
    return n;
}

// Every write reports 0 bytes written.
uLong ZCALLBACK ZipWrite(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T ZCALLBACK ZipTell(voidpf, voidpf stream) {
    memory_disk::Open* open = memory_disk::OpenOf(stream);
    // An unregistered stream reports -1.
    return open ? open->position : static_cast<ZPOS64_T>(-1);
}

long ZCALLBACK ZipSeek(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
    memory_disk::Open* open = memory_disk::OpenOf(stream);
    const Node* node = open ? open->node : nullptr;
    if (!node) return -1;
    uint64_t base = 0;
    if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = open->position;
    else if (origin == ZLIB_FILEFUNC_SEEK_END) base = node->data.size();
    else if (origin != ZLIB_FILEFUNC_SEEK_SET) return -1;
    // The offset is not bounded: position may land past the end, where reads return 0 bytes. SET,
    // CUR and END are the only origins accepted.
    open->position = base + offset;
    return 0;
}

// Returns 0 on success and -1 for a stream that is not registered.
int ZCALLBACK ZipClose(voidpf, voidpf stream) { return CloseHandle(stream) ? 0 : -1; }

// No error state is kept, so this always reports 0.
int ZCALLBACK ZipError(voidpf, voidpf) { return 0; }

}  // namespace

// Replaces minizip's stdio layer with these callbacks; opaque stays nullptr because the callbacks
// work on the shared drive.
extern "C" void fill_fopen64_filefunc(zlib_filefunc64_def* functions) {
    functions->zopen64_file = ZipOpen;
    functions->zread_file = ZipRead;
    functions->zwrite_file = ZipWrite;
    functions->ztell64_file = ZipTell;
    functions->zseek64_file = ZipSeek;
    functions->zclose_file = ZipClose;
    functions->zerror_file = ZipError;
    functions->opaque = nullptr;
}
