// The size of a picture read from its file header, so that a picture too large to
// decode is refused before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest picture the slideshow decodes: a side of 16384 pixels and 16 megapixels
// (64 MB as a 32-bit bitmap), read from files of at most 64 MB.
const uint32_t kMaxPictureSide = 16384;
const uint64_t kMaxPicturePixels = 16u * 1024 * 1024;
const uint64_t kMaxPictureFileBytes = 64u * 1024 * 1024;

// The width and height that the header of a PNG, JPEG or BMP file gives. False when the
// bytes are none of these or the header is cut short.
bool ReadPictureSize(const uint8_t* bytes, size_t size, PictureSize* picture);

// Within the limits above (and neither side 0).
bool PictureSizeAllowed(const PictureSize& picture);
