// SPDX-License-Identifier: MIT
#include "capture/FrameSinks.h"

#include "capture/FrameRing.h"

#include <libyuv.h>

#include <cerrno>
#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

void runWriter(FrameWriter* writer)
{
    const size_t pixels = static_cast<size_t>(writer->width) * static_cast<size_t>(writer->height);
    std::vector<unsigned char> converted(writer->pipe >= 0 ? static_cast<size_t>(writer->width & ~1) *
                                                                 static_cast<size_t>(writer->height & ~1) * 3 / 2
                                                           : pixels * 3);
    int64_t frame = 0;
    unsigned char* data = nullptr;
    while (writer->ring->take(&frame, &data)) {
        if (!writer->failed.load()) {
            bool ok;
            if (writer->pipe >= 0) {
                frameToI420(data, writer->width, writer->height, writer->rgba, converted.data());
                ok = writeAll(writer->pipe, converted.data(), converted.size());
            } else {
                frameToBgr(data, writer->width, writer->height, writer->rgba, converted.data());
                char path[4096];
                std::snprintf(path, sizeof(path), "%s/frame_%06lld.tga", writer->folder,
                              static_cast<long long>(frame));
                ok = writeTga(path, writer->width, writer->height, converted.data());
            }
            if (!ok) {
                writer->failedFrame = frame;
                writer->failed.store(true);
            }
        }
        writer->ring->release();
    }
}

bool makeFrameFolder(const char* path)
{
    if (mkdir(path, 0777) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

bool writeTga(const char* path, int width, int height, const unsigned char* bgrRows)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 24;
    // Top row first: viewers that ignore the origin bit (ImageMagick 6 among
    // them) then show the frame upright too.
    header[17] = 0x20;
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
              std::fwrite(bgrRows, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void frameToBgr(const unsigned char* frame, int width, int height, bool rgba, unsigned char* bgr)
{
    // libyuv names orders by 32-bit words: its "ARGB" is B G R A in memory,
    // RGB24 is B G R and RAW is R G B; an R G B A frame read as "ARGB" comes
    // out of ARGBToRAW as B G R. From the top row down: start at the last
    // row and step back.
    const unsigned char* top = frame + static_cast<size_t>(height - 1) * static_cast<size_t>(width) * 4;
    const int stride = -width * 4;
    if (rgba)
        libyuv::ARGBToRAW(top, stride, bgr, width * 3, width, height);
    else
        libyuv::ARGBToRGB24(top, stride, bgr, width * 3, width, height);
}

void frameToI420(const unsigned char* frame, int width, int height, bool rgba, unsigned char* yuv)
{
    const int evenWidth = width & ~1;
    const int evenHeight = height & ~1;
    unsigned char* y = yuv;
    unsigned char* u = y + static_cast<size_t>(evenWidth) * static_cast<size_t>(evenHeight);
    unsigned char* v = u + static_cast<size_t>(evenWidth / 2) * static_cast<size_t>(evenHeight / 2);
    // From the top row down: start at the last row and step back.
    const unsigned char* top = frame + static_cast<size_t>(height - 1) * static_cast<size_t>(width) * 4;
    const int stride = -width * 4;
    if (rgba)
        libyuv::ABGRToI420(top, stride, y, evenWidth, u, evenWidth / 2, v, evenWidth / 2, evenWidth, evenHeight);
    else
        libyuv::ARGBToI420(top, stride, y, evenWidth, u, evenWidth / 2, v, evenWidth / 2, evenWidth, evenHeight);
}
