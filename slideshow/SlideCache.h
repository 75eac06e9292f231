// Decoded pictures kept for drawing them again: every frame of an animation draws two
// slides, and decoding them again for each frame set the animation's pace. Each is kept
// at the size it is drawn at (SlideImage.h), never larger than the window.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "framework/Handles.h"
#include "slideshow/SlideImage.h"

class SlideCache : NonCopyable {
public:
    // Keeps at most capacity pictures, for use in a window of boundWidth x boundHeight;
    // the one used longest ago goes first.
    SlideCache(size_t capacity, PictureUse use, int boundWidth, int boundHeight);

    // The picture of path, decoded on its first use. Null when it cannot be loaded; the
    // failure is kept as a picture would be, so it is not tried again while it is kept.
    const DecodedPicture* Get(const GdiplusApi* api, const std::wstring& path);

private:
    struct Entry {
        std::wstring path;
        std::unique_ptr<DecodedPicture> picture;  // null: it could not be loaded
        unsigned long long lastUse;
    };
    const size_t m_capacity;
    const PictureUse m_use;
    const int m_nBoundWidth;
    const int m_nBoundHeight;
    std::vector<Entry> m_entries;
    unsigned long long m_uses = 0;
};
