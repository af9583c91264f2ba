#include "render/CiImage.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <csetjmp>

#include <jpeglib.h>
#include <jerror.h>

namespace {

// libjpeg's default error handler ends the process; this one jumps back to
// decodeImage, which then reports failure.
struct ErrorManager {
    jpeg_error_mgr pub;
    jmp_buf jump;
    bool damaged;
};

void errorExit(j_common_ptr cinfo)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    longjmp(err->jump, 1);
}

// Warnings are how libjpeg reports a truncated or corrupt stream (it then
// fills the rest with grey). Such a picture counts as broken; only stray bytes
// between markers, which many encoders leave behind, are let through.
void emitMessage(j_common_ptr cinfo, int level)
{
    ErrorManager* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    if (level < 0 && cinfo->err->msg_code != JWRN_EXTRANEOUS_DATA)
        err->damaged = true;
}

// Pictures beyond this size are refused rather than allocated.
const long kMaxPixels = 64L * 1024 * 1024;

} // namespace

CiImage* decodeImage(const unsigned char* data, size_t size)
{
    if (!data || size == 0)
        return nullptr;

    jpeg_decompress_struct cinfo;
    ErrorManager err;
    std::memset(&cinfo, 0, sizeof(cinfo));
    cinfo.err = jpeg_std_error(&err.pub);
    err.pub.error_exit = errorExit;
    err.pub.emit_message = emitMessage;
    err.damaged = false;

    // Volatile: these change between setjmp and a possible longjmp.
    CiImage* volatile image = nullptr;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        if (image) {
            std::free(image->pixels);
            delete image;
        }
        return nullptr;
    }

    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, const_cast<unsigned char*>(data), static_cast<unsigned long>(size));
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    cinfo.out_color_space = JCS_EXT_BGRX;
    jpeg_start_decompress(&cinfo);

    const long width = static_cast<long>(cinfo.output_width);
    const long height = static_cast<long>(cinfo.output_height);
    if (width <= 0 || height <= 0 || width * height > kMaxPixels || cinfo.output_components != 4) {
        jpeg_destroy_decompress(&cinfo);
        return nullptr;
    }
    image = new CiImage{nullptr, static_cast<int>(width), static_cast<int>(height)};
    image->pixels = static_cast<unsigned char*>(std::malloc(static_cast<size_t>(width * height * 4)));
    if (!image->pixels)
        longjmp(err.jump, 1);

    while (cinfo.output_scanline < cinfo.output_height) {
        JSAMPROW row = image->pixels + static_cast<size_t>(cinfo.output_scanline) * static_cast<size_t>(width) * 4;
        jpeg_read_scanlines(&cinfo, &row, 1);
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);

    if (err.damaged) {
        freeImage(image);
        return nullptr;
    }
    return image;
}

CiImage* readImageFile(const char* path)
{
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
        return nullptr;
    }
    const bool read = std::fread(block, 1, static_cast<size_t>(size), file) == static_cast<size_t>(size);
    std::fclose(file);
    CiImage* image = read ? decodeImage(block, static_cast<size_t>(size)) : nullptr;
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
