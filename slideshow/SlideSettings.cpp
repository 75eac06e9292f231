#include "slideshow/SlideSettings.h"

#include <windows.h>

#include <my_aes.h>

#include "slideshow/IniText.h"
#include "slideshow/SlideText.h"

namespace {

const wchar_t kSection[] = L"Images";
const size_t kValueBuffer = 512000;  // bytes of the settings text

// A leftover of older versions, which decrypted the settings into this file to read
// them: plain settings on disk. Only a plain file is removed, a read-only one as well.
void RemoveOldTemporaryFile(const std::string& folder) {
    const std::string path = folder + "\\sys_window_temp.ini";
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

// Read as narrow text and turned into wide text with the calling thread's code page (a
// host may give its thread a locale other than the system's).
std::wstring ReadText(const IniText& ini, const wchar_t* key) {
    return ini.GetText(kSection, key, "", kValueBuffer);
}

int32_t ReadSwitchTime(const IniText& ini) {
    const int value = static_cast<int>(ini.GetInt(kSection, L"switchTime", 3));
    if (value < kMinSwitchTime) return kMinSwitchTime;
    if (value > kMaxSwitchTime) return kMaxSwitchTime;
    return value;
}

ButtonArea ReadButtonArea(const IniText& ini) {
    std::vector<std::wstring> parts;
    SplitText(ReadText(ini, L"buttonPosition"), L',', &parts);
    ButtonArea area;
    if (parts.size() != 4) return area;
    area.x = static_cast<int32_t>(wcstol(parts[0].c_str(), nullptr, 10));
    area.y = static_cast<int32_t>(wcstol(parts[1].c_str(), nullptr, 10));
    area.width = static_cast<int32_t>(wcstol(parts[2].c_str(), nullptr, 10));
    area.height = static_cast<int32_t>(wcstol(parts[3].c_str(), nullptr, 10));
    return area;
}

}  // namespace

SlideSettings ReadSlideSettings(const std::string& folder, const char* passphrase) {
    SlideSettings settings;
    RemoveOldTemporaryFile(folder);
    PlainText plain;
    MyAES aes;
    const std::string source = folder + "\\sys_window.ini";
    if (aes.DecryptToMemory(source.c_str(), passphrase, &plain) != kLockwrenOk) return settings;
    const IniText ini(plain.data(), plain.size());
    plain.Release();
    settings.nSwitchTime = ReadSwitchTime(ini);
    SplitText(ReadText(ini, L"switchImages"), L'|', &settings.images);
    settings.button = ReadButtonArea(ini);
    return settings;
}
