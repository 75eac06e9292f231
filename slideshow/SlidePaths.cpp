#include "slideshow/SlidePaths.h"

#include <windows.h>

#include <algorithm>

#include "framework/Module.h"

namespace {

// The module's file name cut before its last backslash; a name without one is taken whole.
std::wstring ModuleFolder(HMODULE module) {
    const std::wstring path = ModuleFileName(module);
    const size_t slash = path.rfind(L'\\');
    return slash == std::wstring::npos ? path : path.substr(0, slash);
}

std::string ToAnsiPath(const std::wstring& path) {
    const int length = WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), nullptr, 0,
                                           nullptr, nullptr);
    if (length <= 0) return std::string();
    std::string narrow(static_cast<size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, path.c_str(), static_cast<int>(path.size()), &narrow[0], length, nullptr,
                        nullptr);
    return narrow;
}

}  // namespace

const std::string& GetLibraryFolder() {
    static const std::string folder = ToAnsiPath(ModuleFolder(ThisModule()));
    return folder;
}

const std::wstring& GetProgramFolder() {
    static const std::wstring folder = ModuleFolder(nullptr);
    return folder;
}

bool PictureNameAllowed(const std::wstring& name) {
    // One separator at the start joins the one after images\ (Windows takes the two as
    // one); two begin a UNC or device path. A colon makes a drive or a stream.
    const auto separator = [](wchar_t c) { return c == L'\\' || c == L'/'; };
    if (name.empty() || (name.size() > 1 && separator(name[0]) && separator(name[1])) ||
        name.find(L':') != std::wstring::npos)
        return false;
    // No component may lead out of the folder.
    size_t begin = 0;
    for (;;) {
        const size_t end = name.find_first_of(L"\\/", begin);
        const std::wstring part = name.substr(begin, end == std::wstring::npos ? std::wstring::npos : end - begin);
        // Windows drops trailing dots and spaces, so a component of dots and spaces only
        // (two dots or more) may lead up as ".." does.
        if (part.find_first_not_of(L". ") == std::wstring::npos && std::count(part.begin(), part.end(), L'.') >= 2)
            return false;
        if (end == std::wstring::npos) return true;
        begin = end + 1;
    }
}

std::wstring PicturePath(const std::wstring& name) {
    return PictureNameAllowed(name) ? GetProgramFolder() + L"\\images\\" + name : std::wstring();
}

std::wstring IconPath(const wchar_t* file) { return GetProgramFolder() + L"\\icons\\" + file; }
