// SPDX-License-Identifier: MIT
// Fuzz target: picture decoding (decodeImage) on the bytes of a file. A
// picture that decodes must have a sane size and a pixel block that holds
// all of its width x height x 4 bytes.
#include "render/CiImage.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    CiImage* image = decodeImage(data, size);
    if (!image)
        return 0;
    if (image->width <= 0 || image->height <= 0 || !image->pixels)
        std::abort();
    // Reading every byte lets AddressSanitizer catch a short pixel block.
    const size_t bytes = static_cast<size_t>(image->width) * static_cast<size_t>(image->height) * 4;
    volatile unsigned sink = 0;
    for (size_t i = 0; i < bytes; ++i)
        sink = sink + image->pixels[i];
    freeImage(image);
    return 0;
}
