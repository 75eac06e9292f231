#include <gtest/gtest.h>

#include "SlideTestSupport.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include <kestrane_settings.h>
#include <my_aes.h>

// Cuts the executable's full path at its last backslash, so C:\t\run.exe gives C:\t.
std::string ProgramFolder() {
    char path[MAX_PATH] = {};
    GetModuleFileNameA(nullptr, path, MAX_PATH);
    std::string folder(path);
    return folder.substr(0, folder.rfind('\\'));
}

namespace {
// Empties the folder depth first, because RemoveDirectoryA removes only empty folders. Read-only
// files are set back to normal before deleting, since DeleteFileA does not remove read-only files.
// Every failure is ignored.
void RemoveTree(const std::string& folder) {
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            const std::string name = found.cFileName;
            if (name == "." || name == "..") continue;
            const std::string path = folder + "\\" + name;
            if (found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                RemoveTree(path);
            else {
                SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileA(path.c_str());
            }
        } while (FindNextFileA(search, &found));
        FindClose(search);
    }
    RemoveDirectoryA(folder.c_str());
}
}  // namespace

// Needs a running test, since the name comes from current_test_info. Parameterised names contain
// '/', such as Cases/SettingsTable.ReadsWhatTheFileSays/all_three, and it is replaced with '_' so
// the name stays one folder. Whatever an earlier run left under that name is removed first, so
// each test starts with an empty folder.
std::string FreshFolder(const char* kind) {
    const testing::TestInfo* info = testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    for (char& c : name)
        if (c == '/') c = '_';
    const std::string parent = ProgramFolder() + "\\" + kind;
    CreateDirectoryA(parent.c_str(), nullptr);
    const std::string folder = parent + "\\" + name;
    RemoveTree(folder);
    CreateDirectoryA(folder.c_str(), nullptr);
    return folder;
}

// Also true for a folder of that name.
bool FileExists(const std::string& path) { return GetFileAttributesA(path.c_str()) != INVALID_FILE_ATTRIBUTES; }

// Gives an empty list when the folder cannot be searched; otherwise the list includes "." and ".."
// and is sorted, so two listings can be compared without depending on the order of the search.
std::vector<std::string> FolderNames(const std::string& folder) {
    std::vector<std::string> names;
    WIN32_FIND_DATAA found;
    HANDLE search = FindFirstFileA((folder + "\\*").c_str(), &found);
    if (search == INVALID_HANDLE_VALUE) return names;
    do names.push_back(found.cFileName);
    while (FindNextFileA(search, &found));
    FindClose(search);
    std::sort(names.begin(), names.end());
    return names;
}

void WriteBytes(const std::string& path, const std::string& bytes) {
    FILE* file = std::fopen(path.c_str(), "wb");
    // An ASSERT here returns only from this helper; the calling test goes on after the failure is
    // recorded.
    ASSERT_NE(nullptr, file) << path;
    std::fwrite(bytes.data(), 1, bytes.size(), file);
    std::fclose(file);
}

void WriteEncryptedSettings(const std::string& folder, const std::string& text, const char* passphrase) {
    const std::string plain = folder + "\\settings.plain";
    const std::string encrypted = folder + "\\sys_window.ini";
    WriteBytes(plain, text);
    // Removed first so that, if encryption fails, the previous settings are not left behind to be
    // read.
    DeleteFileA(encrypted.c_str());
    MyAES aes;
    ASSERT_EQ(0, aes.EncryptFile(plain.c_str(), encrypted.c_str(), passphrase));
    DeleteFileA(plain.c_str());
}

// SettingsText(5, "a.jpg") gives "[Images]\r\nswitchTime=5\r\nswitchImages=a.jpg\r\n"; the
// buttonPosition line is added only when button is not empty.
std::string SettingsText(int switchTime, const std::string& images, const std::string& button) {
    std::string text = "[Images]\r\nswitchTime=" + std::to_string(switchTime) + "\r\nswitchImages=" + images + "\r\n";
    if (!button.empty()) text += "buttonPosition=" + button + "\r\n";
    return text;
}

// Runs for at least ms milliseconds. IsDialogMessageW gives dialogs their keyboard handling, and
// between passes it waits up to 2 ms for new input instead of spinning. The unsigned subtraction
// of tick counts still works when GetTickCount wraps.
void PumpFor(DWORD ms) {
    const DWORD start = GetTickCount();
    do {
        MSG message;
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) continue;  // the tests look for it themselves
            HWND root = message.hwnd ? GetAncestor(message.hwnd, GA_ROOT) : nullptr;
            if (root && IsDialogMessageW(root, &message)) continue;
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 2, QS_ALLINPUT);
    } while (GetTickCount() - start < ms);
}

std::string SlideshowHost::LibraryFolder() { return ProgramFolder() + "\\lib"; }

// If the library cannot be loaded, m_library is null and Show returns false.
SlideshowHost::SlideshowHost()
    : m_library(LoadLibraryA((LibraryFolder() + "\\Pixavon.dll").c_str())), m_window(nullptr) {
    // Away from the window: from the top-left corner, where it appears before it is
    // centred, and from the middle of the screen.
    MoveMouse(GetSystemMetrics(SM_CXSCREEN) - 10, GetSystemMetrics(SM_CYSCREEN) - 10);
}

// While the window is still there, posts command 5002 and pumps up to 3000 ms until it is gone, so
// its messages are handled before the library is freed.
SlideshowHost::~SlideshowHost() {
    if (m_window && IsWindow(m_window)) {
        Command(5002);
        PumpWhile([this] { return !WindowGone(); }, 3000);
    }
    Unload();
}

// Nulls the handle so a second call frees nothing.
void SlideshowHost::Unload() {
    if (m_library) FreeLibrary(m_library);
    m_library = nullptr;
}

namespace {
struct Found {
    HWND window;
};

// Takes the first visible dialog-class window that has a child with ID 5003, and returns FALSE to
// end the enumeration there.
BOOL CALLBACK FindSlideshow(HWND hwnd, LPARAM param) {
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(hwnd) && GetDlgItem(hwnd, 5003)) {
        reinterpret_cast<Found*>(param)->window = hwnd;
        return FALSE;
    }
    return TRUE;
}
}  // namespace

// Searches only the calling thread's windows, so showWindow must have made the window on this
// thread.
HWND SlideshowHost::FindWindow() const {
    Found found{nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &FindSlideshow, reinterpret_cast<LPARAM>(&found));
    return found.window;
}

// showWindow takes no arguments and is expected to return 0. m_window is null if no matching
// window is found afterwards.
void SlideshowHost::CallShowWindow() {
    typedef int32_t(__cdecl * ShowFn)();
    auto show = reinterpret_cast<ShowFn>(reinterpret_cast<void*>(GetProcAddress(m_library, "showWindow")));
    ASSERT_NE(nullptr, show);
    EXPECT_EQ(0, show());
    m_window = FindWindow();
}

// Returns false if the library did not load or no window was found; otherwise it returns what
// PumpWhile gives for the wait, up to 3000 ms, until the window's outer rectangle measures 650 by
// 380.
bool SlideshowHost::Show(const std::string& settings) {
    if (!m_library) return false;
    WriteEncryptedSettings(LibraryFolder(), settings, KESTRANE_SLIDESHOW_PASSPHRASE);
    CallShowWindow();
    if (!m_window) return false;
    return PumpWhile(
        [this] {
            RECT rect{};
            GetWindowRect(m_window, &rect);
            return rect.right - rect.left != 650 || rect.bottom - rect.top != 380;
        },
        3000);
}

POINT SlideshowHost::Screen(int x, int y) const {
    POINT point = {x, y};
    ClientToScreen(m_window, &point);
    return point;
}

// x and y are client coordinates of the window's DC.
COLORREF SlideshowHost::Pixel(int x, int y) const {
    HDC dc = GetDC(m_window);
    COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(m_window, dc);
    return colour;
}

// Posted, not sent, so the command takes effect only while the test pumps messages afterwards.
void SlideshowHost::Command(int id) const { PostMessageW(m_window, WM_COMMAND, static_cast<WPARAM>(id), 0); }

// Each channel is compared separately: (204,38,40) is near (200,40,40) with tol 6, but (207,40,40)
// is not.
bool Near(COLORREF a, COLORREF b, int tol) {
    return std::abs(GetRValue(a) - GetRValue(b)) <= tol && std::abs(GetGValue(a) - GetGValue(b)) <= tol &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tol;
}

::testing::AssertionResult ColourIs(COLORREF actual, COLORREF expected, int tol) {
    if (Near(actual, expected, tol)) return ::testing::AssertionSuccess();
    // Two triples of three-digit values fit well within 96 characters.
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d,%d) is not (%d,%d,%d)", GetRValue(actual), GetGValue(actual),
                  GetBValue(actual), GetRValue(expected), GetGValue(expected), GetBValue(expected));
    return ::testing::AssertionFailure() << text;
}

bool CursorIsHand() {
    CURSORINFO info = {};
    info.cbSize = sizeof info;
    // LoadCursorW with a null instance returns the shared system hand cursor, so comparing handles
    // is enough.
    return GetCursorInfo(&info) && info.hCursor == LoadCursorW(nullptr, IDC_HAND);
}

namespace {
struct BoxSearch {
    const wchar_t* text;
    std::vector<HWND> found;
};

// Keeps only visible dialog-class windows of this process whose message text, read into 256
// characters, equals the text searched for.
BOOL CALLBACK MatchBox(HWND hwnd, LPARAM param) {
    auto* search = reinterpret_cast<BoxSearch*>(param);
    DWORD process = 0;
    GetWindowThreadProcessId(hwnd, &process);
    wchar_t name[16] = {};
    GetClassNameW(hwnd, name, 16);
    if (process != GetCurrentProcessId() || lstrcmpW(name, L"#32770") != 0 || !IsWindowVisible(hwnd)) return TRUE;
    wchar_t text[256] = {};
    GetDlgItemTextW(hwnd, 0xFFFF, text, 256);  // the message text of a system message box
    if (lstrcmpW(text, search->text) == 0) search->found.push_back(hwnd);
    return TRUE;
}
}  // namespace

std::vector<HWND> MessageBoxesWithText(const wchar_t* text) {
    BoxSearch search{text, {}};
    // EnumWindows visits every top-level window; MatchBox keeps those of this process.
    EnumWindows(&MatchBox, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

std::wstring BoxCaption(HWND box) {
    wchar_t text[256] = {};
    GetWindowTextW(box, text, 256);
    return text;
}
