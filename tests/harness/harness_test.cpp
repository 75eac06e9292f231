#include <windows.h>
#include <shlobj.h>

#include <gtest/gtest.h>

#include <string>

// The product runs on Chinese Windows; the tests must see the same ANSI code page.
TEST(Harness, AnsiCodePageIs936) { EXPECT_EQ(936u, GetACP()); }

// Desktop links written by tests must land in the build tree, never in a real home.
TEST(Harness, DesktopIsInsideTheBuildTree) {
    wchar_t desktop[MAX_PATH] = {};
    ASSERT_TRUE(SHGetSpecialFolderPathW(nullptr, desktop, CSIDL_DESKTOPDIRECTORY, FALSE));
    char unixPath[4096] = {};
    typedef char*(CDECL * ToUnix)(const wchar_t*);
    auto toUnix = reinterpret_cast<ToUnix>(reinterpret_cast<void*>(
        GetProcAddress(GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
    ASSERT_NE(nullptr, toUnix) << "not running under Wine";
    char* mapped = toUnix(desktop);
    ASSERT_NE(nullptr, mapped);
    lstrcpynA(unixPath, mapped, sizeof unixPath);
    HeapFree(GetProcessHeap(), 0, mapped);
    const char* root = getenv("KESTRANE_WINE_ROOT");
    ASSERT_NE(nullptr, root);
    EXPECT_EQ(0u, std::string(unixPath).find(root)) << unixPath;
}
