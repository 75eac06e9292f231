// A runtime installer for the wizard tests that takes until the test lets it go: it
// waits for <temp folder>\wizard_release (at most 5 minutes), so the installing page
// lasts as long as the test needs. A window program, so that no console covers the wizard.
#include <windows.h>

#include <string>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring release = std::wstring(temp) + L"wizard_release";
    for (int i = 0; i < 3000 && GetFileAttributesW(release.c_str()) == INVALID_FILE_ATTRIBUTES; ++i) Sleep(100);
    return 0;
}
