// The slideshow's settings: an encrypted INI file "sys_window.ini" beside the library,
// decrypted into memory only and read there.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct ButtonArea {
    int32_t x = -1;  // -1: no button area
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

struct SlideSettings {
    int32_t nSwitchTime = 3;            // seconds between automatic switches
    std::vector<std::wstring> images;   // picture file names in show order
    ButtonArea button;                  // the button area of the last picture
};

// Switch times are kept to whole seconds a window timer can count.
const int32_t kMinSwitchTime = 1;
const int32_t kMaxSwitchTime = 2147483;  // USER_TIMER_MAXIMUM in seconds

// Reads the settings of the narrow (ANSI code page) folder under passphrase. Anything
// missing, unreadable or not encrypted under the passphrase leaves the defaults. Nothing
// is written to the folder; a decrypted "sys_window_temp.ini" left there by an older
// version is removed and never read.
SlideSettings ReadSlideSettings(const std::string& folder, const char* passphrase);
