#include "slideshow/SlideSettings.h"

#include <windows.h>

#include <my_aes.h>

#include "slideshow/SlideText.h"

namespace {

const char kSection[] = "Images";
const DWORD kValueBuffer = 512000;

// Only a plain file is removed; a read-only one as well, since it holds plain settings.
void RemoveTemporaryFile(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_DIRECTORY)) return;
    if (attributes & FILE_ATTRIBUTE_READONLY) SetFileAttributesA(path.c_str(), FILE_ATTRIBUTE_NORMAL);
    DeleteFileA(path.c_str());
}

// A text value in the calling thread's ANSI code page, as wide text.
std::wstring ReadText(const std::string& path, const char* key) {
    std::vector<char> value(kValueBuffer, '\0');
    const DWORD length = GetPrivateProfileStringA(kSection, key, "", value.data(), kValueBuffer, path.c_str());
    if (length == 0) return std::wstring();
    const int wide = MultiByteToWideChar(CP_THREAD_ACP, 0, value.data(), static_cast<int>(length), nullptr, 0);
    if (wide <= 0) return std::wstring();
    std::wstring text(static_cast<size_t>(wide), L'\0');
    MultiByteToWideChar(CP_THREAD_ACP, 0, value.data(), static_cast<int>(length), &text[0], wide);
    return text;
}

int32_t ReadSwitchTime(const std::string& path) {
    const int value = static_cast<int>(GetPrivateProfileIntA(kSection, "switchTime", 3, path.c_str()));
    if (value < kMinSwitchTime) return kMinSwitchTime;
    if (value > kMaxSwitchTime) return kMaxSwitchTime;
    return value;
}

ButtonArea ReadButtonArea(const std::string& path) {
    std::vector<std::wstring> parts;
    SplitText(ReadText(path, "buttonPosition"), L',', &parts);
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
    const std::string source = folder + "\\sys_window.ini";
    const std::string temporary = folder + "\\sys_window_temp.ini";
    SlideSettings settings;
    RemoveTemporaryFile(temporary);
    MyAES aes;
    if (aes.DecryptFile(source.c_str(), temporary.c_str(), passphrase) == kLockwrenOk) {
        settings.nSwitchTime = ReadSwitchTime(temporary);
        SplitText(ReadText(temporary, "switchImages"), L'|', &settings.images);
        settings.button = ReadButtonArea(temporary);
    }
    RemoveTemporaryFile(temporary);
    return settings;
}
