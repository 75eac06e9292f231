// The size of a picture read from its file header, so that a picture too large to
// decode is refused before any pixel memory is taken.
#pragma once

#include <cstddef>
#include <cstdint>

struct PictureSize {
    uint32_t width = 0;
    uint32_t height = 0;
};

// The largest picture the slideshow decodes: 64 megapixels (a camera makes 50), at most
// 65535 pixels a side, read from files of at most 64 MB. Only one is decoded at a time,
// and what is kept of it is no larger than the window.
const uint32_t kMaxPictureSide = 65535;
const uint64_t kMaxPicturePixels = 64u * 1024 * 1024;
const uint64_t kMaxPictureFileBytes = 64u * 1024 * 1024;

// The width and height that the header of a PNG, JPEG, BMP, GIF, TIFF or ICO file gives
// (for an icon, the largest of its images). False when the bytes are none of these or
// the header is cut short.
bool ReadPictureSize(const uint8_t* bytes, size_t size, PictureSize* picture);

// Within the limits above (and neither side 0).
bool PictureSizeAllowed(const PictureSize& picture);
