// SPDX-License-Identifier: MIT
// JPEG decoding on libjpeg into blue, green, red, unused pixels, and whole-file
// reading. The size cap is applied between reading the header and starting the
// decoder, the one point where the declared size is known and nothing has been
// allocated for it yet.
#include "render/CiImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>
#include <new>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's default error handler ends the process; this one jumps back to
// decodeImage with the reason, which then reports failure.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    volatile CiImageResult result;
};

void errorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    const int code = cinfo->err->msg_code;
    err->result = (code == JERR_OUT_OF_MEMORY || code == JERR_NO_BACKING_STORE) ? IMAGE_NO_MEMORY : IMAGE_UNREADABLE;
    longjmp(err->jump, 1);
}

// Warnings that mean image data is missing or corrupt: libjpeg would fill the
// gap with grey and carry on, so the picture is incomplete. Every other warning
// leaves a complete picture and is accepted: an unknown Adobe transform (the
// usual colour space is assumed) or JFIF revision, a bad ICC marker, stray bytes
// between markers, odd scan parameters in a sequential file.
const int kDamageWarnings[] = {
    JWRN_JPEG_EOF,           // the file ends early
    JWRN_HIT_MARKER,         // a scan's data ends early
    JWRN_HUFF_BAD_CODE,      // corrupt entropy-coded data
    JWRN_ARITH_BAD_CODE,     // the same, arithmetic coding
    JWRN_MUST_RESYNC,        // a restart marker is missing: rows are skipped
    JWRN_BOGUS_PROGRESSION,  // a refinement scan without the scans it refines
};

bool meansDamage(int code)
{
    for (int damage : kDamageWarnings)
        if (code == damage)
            return true;
    return false;
}

// Stops at the first damage warning: going on would decode (and, for
// multi-scan files, clear) the whole declared picture for nothing.
void emitMessage(j_common_ptr cinfo, int level)
{
    if (level >= 0 || !meansDamage(cinfo->err->msg_code))
        return;
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    err->result = IMAGE_DAMAGED;
    longjmp(err->jump, 1);
}

// Width and height are below 2^16 (the JPEG header has 16 bits for each), so
// their product fits a size_t.
bool fitsCap(JDIMENSION width, JDIMENSION height, int maxSide)
{
    const size_t side = (maxSide >= 1 && maxSide <= IMAGE_MAX_SIDE) ? static_cast<size_t>(maxSide)
                                                                     : static_cast<size_t>(IMAGE_MAX_SIDE);
    if (width > side || height > side)
        return false;
    return static_cast<size_t>(width) * static_cast<size_t>(height) <= IMAGE_MAX_PIXELS;
}

// Row buffers, tables and the colour converter's lookups, whatever the size.
const size_t kDecoderWorkingStore = static_cast<size_t>(16) * 1024 * 1024;

// libjpeg's allowance for one picture that passed the cap. Multi-scan files
// keep every DCT coefficient of the picture: 2 bytes per sample, each
// component at most the picture's size, rounded up to whole 8 x 8 blocks and to
// the largest sampling factor (4 blocks). With the cap that is at most about
// 540 MB, for a 4-component picture of 8192 x 8192.
long decoderMemoryLimit(const jpeg_decompress_struct& cinfo)
{
    const size_t blocksWide = cinfo.image_width / 8 + 5;
    const size_t blocksHigh = cinfo.image_height / 8 + 5;
    const size_t coefficients =
        blocksWide * blocksHigh * DCTSIZE2 * sizeof(JCOEF) * static_cast<size_t>(cinfo.num_components);
    return static_cast<long>(coefficients + kDecoderWorkingStore);
}

// a * b / 255, rounded, for a and b in 0..255.
inline unsigned char scale255(unsigned a, unsigned b)
{
    return static_cast<unsigned char>((a * b + 127) / 255);
}

// Turns a row of C, M, Y, K into blue, green, red, 255 in place. Ink amounts
// are stored as they are (255 = full ink), except in files with Adobe's APP14
// marker, whose programs store every value inverted (255 = no ink).
void cmykRowToBgrx(unsigned char* row, size_t width, bool inverted)
{
    for (size_t i = 0; i < width; ++i) {
        unsigned char* p = row + 4 * i;
        unsigned c = p[0], m = p[1], y = p[2], k = p[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        // What each ink leaves of its light, times what black leaves.
        p[0] = scale255(y, k);
        p[1] = scale255(m, k);
        p[2] = scale255(c, k);
        p[3] = 255;
    }
}

// decodeImage with a result that is never null.
CiImage* decodeJpeg(const unsigned char* data, size_t size, int maxSide, CiImageResult* result)
{
    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.result = IMAGE_UNREADABLE;

    // Volatile: it changes between setjmp and a possible longjmp.
    CiImage* volatile image = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        freeImage(image);
        *result = err.result;
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK)
        longjmp(err.jump, 1);

    if (!fitsCap(cinfo.image_width, cinfo.image_height, maxSide)) {
        err.result = IMAGE_TOO_LARGE;
        longjmp(err.jump, 1);
    }
    bool cmyk = false;
    switch (cinfo.jpeg_color_space) {
    case JCS_GRAYSCALE:
    case JCS_YCbCr:
    case JCS_RGB:
        cinfo.out_color_space = JCS_EXT_BGRX;
        break;
    case JCS_CMYK:
    case JCS_YCCK:  // libjpeg turns YCCK into CMYK
        cinfo.out_color_space = JCS_CMYK;
        cmyk = true;
        break;
    default:
        longjmp(err.jump, 1);
    }
    cinfo.mem->max_memory_to_use = decoderMemoryLimit(cinfo);
    jpeg_start_decompress(&cinfo);

    const JDIMENSION width = cinfo.output_width;
    const JDIMENSION height = cinfo.output_height;
    if (width != cinfo.image_width || height != cinfo.image_height || cinfo.output_components != 4)
        longjmp(err.jump, 1);

    err.result = IMAGE_NO_MEMORY;
    image = new (std::nothrow) CiImage{nullptr, static_cast<int>(width), static_cast<int>(height)};
    if (!image)
        longjmp(err.jump, 1);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    image->pixels = static_cast<unsigned char*>(std::malloc(rowBytes * height));
    if (!image->pixels)
        longjmp(err.jump, 1);
    err.result = IMAGE_UNREADABLE;

    const bool inverted = cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < height) {
        JSAMPROW row = image->pixels + static_cast<size_t>(cinfo.output_scanline) * rowBytes;
        // A memory source never suspends, so every call yields a row.
        if (jpeg_read_scanlines(&cinfo, &row, 1) != 1)
            longjmp(err.jump, 1);
        if (cmyk)
            cmykRowToBgrx(row, width, inverted);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    *result = IMAGE_OK;
    return image;
}

} // namespace

CiImage* decodeImage(const unsigned char* data, size_t size, int maxSide, CiImageResult* result)
{
    CiImageResult outcome = IMAGE_UNREADABLE;
    CiImage* image = (data && size > 0) ? decodeJpeg(data, size, maxSide, &outcome) : nullptr;
    if (result)
        *result = outcome;
    return image;
}

CiImage* readImageFile(const char* path, int maxSide, CiImageResult* result)
{
    CiImageResult unused;
    if (!result)
        result = &unused;
    *result = IMAGE_UNREADABLE;
    FILE* file = std::fopen(path, "rb");
    if (!file)
        return nullptr;
    long size = -1;
    if (std::fseek(file, 0, SEEK_END) == 0)
        size = std::ftell(file);
    if (size <= 0 || std::fseek(file, 0, SEEK_SET) != 0) {
        std::fclose(file);
        return nullptr;
    }
    unsigned char* block = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(size)));
    if (!block) {
        std::fclose(file);
        *result = IMAGE_NO_MEMORY;
        return nullptr;
    }
    const bool read = std::fread(block, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    CiImage* image = read ? decodeImage(block, static_cast<size_t>(size), maxSide, result) : nullptr;
    std::free(block);
    return image;
}

void freeImage(CiImage* image)
{
    if (!image)
        return;
    std::free(image->pixels);
    delete image;
}
