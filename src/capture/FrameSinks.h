// SPDX-License-Identifier: MIT
// Where captured frames go, on the writer thread: frames as read back are
// converted (libyuv) to top-down B G R rows for TGA files or to planar 4:2:0 for the
// video encoder's pipe. The writer empties the frame ring in frame order; after
// a failure it only empties it, so the render thread never waits for a writer
// that has stopped.
#pragma once

#include <atomic>
#include <cstdint>

class FrameRing;

// Writes an uncompressed 24-bit TGA from rows top row first, B G R (the
// header says so: origin top left).
bool writeTga(const char* path, int width, int height, const unsigned char* bgrRows);

// A frame as read back: 4 bytes a pixel, B G R A (or R G B A when `rgba`),
// bottom row first. To B G R rows, top row first (a TGA's pixels):
void frameToBgr(const unsigned char* frame, int width, int height, bool rgba, unsigned char* bgr);
// To planar Y, U, V 4:2:0 (BT.601, video range), top row first, of the even
// part of the frame: an odd width or height loses its last column or its
// bottom row. `yuv` holds evenWidth x evenHeight x 3 / 2 bytes.
void frameToI420(const unsigned char* frame, int width, int height, bool rgba, unsigned char* yuv);

// The writer thread's side: every frame of the ring goes to the encoder's
// pipe as 4:2:0 or into a TGA file in `folder`.
struct FrameWriter {
    FrameRing* ring = nullptr;
    int pipe = -1;                 // video: the encoder's input
    const char* folder = nullptr;  // else: the frame folder
    int width = 0;
    int height = 0;
    bool rgba = false;             // the read-back's byte order
    std::atomic<bool> failed{false};
    int64_t failedFrame = -1;
};

// The writer thread's body: runs until the ring is closed and empty.
void runWriter(FrameWriter* writer);

// Makes the frame folder; true when it exists as a folder afterwards.
bool makeFrameFolder(const char* path);
