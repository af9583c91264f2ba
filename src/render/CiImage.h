// SPDX-License-Identifier: MIT
// A decoded picture: top row first, 4 bytes per pixel in the order blue, green,
// red, unused. JPEG decoding runs on libjpeg with an error handler that returns
// failure instead of ending the process. Pictures are capped in size before
// anything is allocated for them, so a few bytes that declare a huge picture
// cost nothing.
#pragma once

#include <cstddef>

struct CiImage {
    unsigned char* pixels;
    int width;
    int height;
};

// The largest picture the program takes: neither side longer than
// IMAGE_MAX_SIDE (or the caller's smaller limit, such as the GL maximum
// texture size), and at most IMAGE_MAX_PIXELS in all.
enum { IMAGE_MAX_SIDE = 8192 };
const size_t IMAGE_MAX_PIXELS = static_cast<size_t>(64) * 1024 * 1024;

// Why decoding gave no picture; callers that only need the picture ignore it.
enum CiImageResult {
    IMAGE_OK = 0,
    IMAGE_UNREADABLE,  // no file, not a JPEG, a kind of JPEG the decoder cannot take
    IMAGE_TOO_LARGE,   // the header declares more than the size cap; refused before any allocation
    IMAGE_DAMAGED,     // image data missing or corrupt (truncated file, broken entropy data)
    IMAGE_NO_MEMORY,   // an allocation failed
};

// Reads a whole file and decodes it with decodeImage; null when it cannot be
// read or decoded.
CiImage* readImageFile(const char* path, int maxSide = IMAGE_MAX_SIDE, CiImageResult* result = nullptr);

// Decodes a JPEG held in memory. Contract, for every caller including ones that
// hand it arbitrary bytes:
// - `data` may hold anything; only the `size` bytes at `data` are read, and the
//   block stays the caller's. Null or empty input gives null.
// - The result is a new picture for freeImage, or null; `*result` (when given)
//   says why. The process never ends and nothing is printed.
// - The size cap is checked right after the header is read, before the decoder
//   allocates anything for the picture: each side at most maxSide (values
//   outside 1..IMAGE_MAX_SIDE mean IMAGE_MAX_SIDE), at most IMAGE_MAX_PIXELS in
//   all. Memory then stays within the picture's own 4 bytes per pixel plus the
//   decoder's working store (at most 2 bytes per pixel and colour component for
//   multi-scan files, enforced through libjpeg's memory limit).
// - Decoding stops at the first sign of missing or corrupt image data. Warnings
//   that leave a complete picture (an unknown Adobe transform or JFIF revision,
//   a bad ICC marker, stray bytes between markers) are accepted.
// - Grey, YCbCr and RGB pictures, and CMYK and YCCK ones (Adobe's inverted
//   values included) come out as blue, green, red, 255.
// - No shared state: separate calls may run at the same time.
CiImage* decodeImage(const unsigned char* data, size_t size, int maxSide = IMAGE_MAX_SIDE,
                     CiImageResult* result = nullptr);

void freeImage(CiImage* image);
