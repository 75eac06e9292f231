#include "slideshow/PictureHeader.h"

#include <cstring>

namespace {

uint32_t Big16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t Big32(const uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Little32(const uint8_t* p) { return Little16(p) | (Little16(p + 2) << 16); }

bool ReadPng(const uint8_t* b, size_t size, PictureSize* picture) {
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    if (size < 24 || std::memcmp(b, kSignature, 8) != 0 || std::memcmp(b + 12, "IHDR", 4) != 0) return false;
    picture->width = Big32(b + 16);
    picture->height = Big32(b + 20);
    return true;
}

// Start-of-frame markers carry the size: C0-CF but for C4 (tables), C8 (reserved) and
// CC (arithmetic conditioning).
bool IsStartOfFrame(uint8_t marker) {
    return marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
}

bool ReadJpeg(const uint8_t* b, size_t size, PictureSize* picture) {
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    for (;;) {
        if (i >= size || b[i] != 0xFF) return false;
        while (i < size && b[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) return false;
        const uint8_t marker = b[i++];
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
        if (i + 2 > size) return false;
        const size_t length = Big16(b + i);
        if (length < 2 || i + length > size) return false;
        if (IsStartOfFrame(marker)) {
            if (length < 7) return false;
            picture->height = Big16(b + i + 3);
            picture->width = Big16(b + i + 5);
            return true;
        }
        i += length;
    }
}

bool ReadBmp(const uint8_t* b, size_t size, PictureSize* picture) {
    if (size < 26 || b[0] != 'B' || b[1] != 'M') return false;
    const uint32_t header = Little32(b + 14);
    if (header == 12) {
        picture->width = Little16(b + 18);
        picture->height = Little16(b + 20);
        return true;
    }
    if (header < 40) return false;
    const int32_t width = static_cast<int32_t>(Little32(b + 18));
    const int32_t height = static_cast<int32_t>(Little32(b + 22));
    if (width <= 0 || height == INT32_MIN) return false;
    picture->width = static_cast<uint32_t>(width);
    picture->height = static_cast<uint32_t>(height < 0 ? -height : height);  // negative: rows top down
    return true;
}

}  // namespace

bool ReadPictureSize(const uint8_t* bytes, size_t size, PictureSize* picture) {
    *picture = PictureSize();
    return ReadPng(bytes, size, picture) || ReadJpeg(bytes, size, picture) || ReadBmp(bytes, size, picture);
}

bool PictureSizeAllowed(const PictureSize& picture) {
    return picture.width > 0 && picture.height > 0 && picture.width <= kMaxPictureSide &&
           picture.height <= kMaxPictureSide &&
           static_cast<uint64_t>(picture.width) * picture.height <= kMaxPicturePixels;
}
