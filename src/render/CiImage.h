// A decoded picture: top row first, 4 bytes per pixel in the order blue, green,
// red, unused. JPEG decoding runs on libjpeg with an error handler that returns
// failure instead of ending the process.
#pragma once

#include <cstddef>

struct CiImage {
    unsigned char* pixels;
    int width;
    int height;
};

// Reads a whole file and decodes it; null when it cannot be read or decoded.
CiImage* readImageFile(const char* path);
// Decodes a JPEG held in memory; the block stays the caller's.
CiImage* decodeImage(const unsigned char* data, size_t size);
void freeImage(CiImage* image);
