/*
 * Reads a picture's width and height from the first bytes of its file without decoding it.
 * ReadPictureSize tries one reader per format in turn; each reader checks its signature and every
 * offset against size before reading a field, and writes to picture only when it returns true.
 * PictureSizeAllowed then checks that size against the limits in the header, doing the area check
 * in 64 bits.
 */
#include "slideshow/PictureHeader.h"

#include <cstring>

namespace {

// Big-endian fields: bytes 01 02 give 0x0102 = 258; the little-endian readers below give 0x0201 =
// 513 for the same bytes.
uint32_t Big16(const uint8_t* p) { return (uint32_t(p[0]) << 8) | p[1]; }
uint32_t Big32(const uint8_t* p) { return (Big16(p) << 16) | Big16(p + 2); }
uint32_t Little16(const uint8_t* p) { return uint32_t(p[0]) | (uint32_t(p[1]) << 8); }
uint32_t Little32(const uint8_t* p) { return Little16(p) | (Little16(p + 2) << 16); }

// The IHDR chunk must come right after the 8-byte signature, with width at bytes 16..19 and height
// at 20..23, so 24 bytes are the least that can hold both.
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

// Walks the segments after the FF D8 start marker until a start-of-frame segment. Each length
// field counts its own two bytes but not the marker, and i points at that field. For example FF C0
// 00 11 08 01 E0 02 80 gives precision 8, height 0x01E0 = 480 and width 0x0280 = 640.
bool ReadJpeg(const uint8_t* b, size_t size, PictureSize* picture) {
    if (size < 4 || b[0] != 0xFF || b[1] != 0xD8) return false;
    size_t i = 2;
    for (;;) {
        // Bytes that are no marker between two segments are skipped, as decoders do.
        while (i < size && b[i] != 0xFF) ++i;
        while (i < size && b[i] == 0xFF) ++i;  // fill bytes
        if (i >= size) return false;
        const uint8_t marker = b[i++];
        // Restart markers D0-D7 and TEM (01) stand alone with no length field, so the walk goes on
        // to the next marker.
        if ((marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;  // no length
        if (marker == 0xD9 || marker == 0xDA) return false;  // image data before any frame
        if (i + 2 > size) return false;
        const size_t length = Big16(b + i);
        // A segment must at least hold its own two length bytes and must end inside the buffer.
        if (length < 2 || i + length > size) return false;
        if (IsStartOfFrame(marker)) {
            // Seven bytes cover length, precision, height and width, so both reads stay inside the
            // segment.
            if (length < 7) return false;
            picture->height = Big16(b + i + 3);
            picture->width = Big16(b + i + 5);
            return true;
        }
        i += length;
    }
}

// The 14-byte file header is followed by the info header, whose size at offset 14 selects the
// layout. A size of 12 means 16-bit sides at 18 and 20. A size of 40 or more means signed 32-bit
// sides at 18 and 22, and 26 bytes cover both.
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
    // INT32_MIN has no positive int32 counterpart, so it is refused before the negation below; a
    // height of -600 gives 600.
    if (width <= 0 || height == INT32_MIN) return false;
    picture->width = static_cast<uint32_t>(width);
    picture->height = static_cast<uint32_t>(height < 0 ? -height : height);  // negative: rows top down
    return true;
}

// The logical screen every frame is drawn on.
bool ReadGif(const uint8_t* b, size_t size, PictureSize* picture) {
    if (size < 10 || (std::memcmp(b, "GIF87a", 6) != 0 && std::memcmp(b, "GIF89a", 6) != 0)) return false;
    picture->width = Little16(b + 6);
    picture->height = Little16(b + 8);
    return true;
}

// The first directory's ImageWidth (256) and ImageLength (257): the picture shown.
bool ReadTiff(const uint8_t* b, size_t size, PictureSize* picture) {
    // The header holds II or MM for byte order, then 42, then the offset of the first directory. A
    // directory is a 2-byte entry count followed by 12-byte entries.
    if (size < 8) return false;
    const bool little = b[0] == 'I' && b[1] == 'I';
    if (!little && !(b[0] == 'M' && b[1] == 'M')) return false;
    auto read16 = [&](size_t at) { return little ? Little16(b + at) : Big16(b + at); };
    auto read32 = [&](size_t at) { return little ? Little32(b + at) : Big32(b + at); };
    if (read16(2) != 42) return false;
    const size_t directory = read32(4);
    if (directory > size || size - directory < 2) return false;
    const size_t entries = read16(directory);
    // The check is a division so that it cannot overflow. For example, a directory at 8 in a
    // 100-byte file has room for (100 - 8 - 2) / 12 = 7 entries.
    if ((size - directory - 2) / 12 < entries) return false;
    // Values are collected in a local so that picture is left untouched when either tag is
    // missing; if a tag repeats, its last entry wins.
    PictureSize found;
    bool width = false, height = false;
    for (size_t e = 0; e < entries; ++e) {
        const size_t at = directory + 2 + 12 * e;
        const uint32_t tag = read16(at), type = read16(at + 2);
        if (tag != 256 && tag != 257) continue;
        if (type != 3 && type != 4) return false;  // SHORT or LONG
        // A SHORT value sits in the first two bytes of the entry's 4-byte value field, in the
        // file's byte order.
        const uint32_t value = type == 3 ? read16(at + 8) : read32(at + 8);
        if (tag == 256) {
            found.width = value;
            width = true;
        } else {
            found.height = value;
            height = true;
        }
    }
    if (!width || !height) return false;
    *picture = found;
    return true;
}

// The largest image of the icon: a directory entry's 0 means 256, and an image stored as
// a PNG gives its own size.
bool ReadIco(const uint8_t* b, size_t size, PictureSize* picture) {
    // The 6-byte header holds reserved 0, type 1 and the image count; 16-byte directory entries
    // follow it.
    if (size < 6 || Little16(b) != 0 || Little16(b + 2) != 1) return false;
    const size_t count = Little16(b + 4);
    if (count == 0 || (size - 6) / 16 < count) return false;
    PictureSize largest;
    for (size_t e = 0; e < count; ++e) {
        const uint8_t* entry = b + 6 + 16 * e;
        PictureSize image;
        // Entry sizes of 16 and 0 give 16 and 256, so an icon with both images reports 256 x 256.
        image.width = entry[0] ? entry[0] : 256;
        image.height = entry[1] ? entry[1] : 256;
        const size_t length = Little32(entry + 8), offset = Little32(entry + 12);
        // When an entry's data lies inside the file and starts as a PNG, the PNG's own header
        // replaces the directory size, and a PNG with a side of 0 refuses the whole icon.
        if (offset < size && length <= size - offset && length >= 8 && ReadPng(b + offset, length, &image) &&
            (image.width == 0 || image.height == 0))
            return false;
        // Widths and heights are maximized separately, so the result can pair the width of one
        // image with the height of another.
        if (image.width > largest.width) largest.width = image.width;
        if (image.height > largest.height) largest.height = image.height;
    }
    *picture = largest;
    return true;
}

}  // namespace

// Picture is reset first so that a false return leaves 0 x 0. The icon reader comes last because
// its signature is only four small numbers.
bool ReadPictureSize(const uint8_t* bytes, size_t size, PictureSize* picture) {
    *picture = PictureSize();
    return ReadPng(bytes, size, picture) || ReadJpeg(bytes, size, picture) || ReadBmp(bytes, size, picture) ||
           ReadGif(bytes, size, picture) || ReadTiff(bytes, size, picture) || ReadIco(bytes, size, picture);
}

// The product is taken in 64 bits because 65535 x 65535 overflows 32 bits. For example, 10000 x
// 7000 = 70,000,000 is over the 67,108,864-pixel limit and is refused, although each side is
// allowed.
bool PictureSizeAllowed(const PictureSize& picture) {
    return picture.width > 0 && picture.height > 0 && picture.width <= kMaxPictureSide &&
           picture.height <= kMaxPictureSide &&
           static_cast<uint64_t>(picture.width) * picture.height <= kMaxPicturePixels;
}
