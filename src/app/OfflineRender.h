// Offline rendering of the show: --capture (TGA frames into a folder, or a
// video with the soundtrack through ffmpeg) and --timedemo (frame-time
// figures, in all and per scene). The music clock is virtual: frame k reads
// floor(k * 1000 / fps) ms for every read in that frame; no sound device is
// opened and no real time reaches the show. Message boxes go to standard
// error. With --start-at the frames before the start are replayed unseen
// (app/ShowReplay) and files keep the whole show's frame numbers.
//
// A capture is a pipeline: the render thread renders frame k and starts its
// read-back (into a pixel buffer object where the driver has them) while a
// writer thread converts earlier frames (libyuv) and hands them to ffmpeg or
// writes them as TGA files, through a small ring of frame buffers. ffmpeg
// gets 4:2:0 frames ready for x264: a third of the bytes of the read-back,
// and no conversion of its own.
#pragma once

#include "app/Options.h"
#include "app/ShowReplay.h"

#include <cstdint>
#include <string>
#include <vector>

struct GlWindow;

struct FrameStats {
    int64_t frames;
    double seconds;
    double fps;
    double medianMs;
    double p95Ms;
    double p99Ms;
    double maxMs;
};

// Figures of a run from its frame times (nearest-rank percentiles).
FrameStats computeFrameStats(const std::vector<double>& frameMs, double seconds);
// The one line --timedemo prints first.
std::string formatTimedemo(const FrameStats& stats);
// The lines after it: one per scene shown, in order of first appearance, from
// each frame's time and the scene slot it showed.
std::vector<std::string> formatSceneLines(const std::vector<double>& frameMs, const std::vector<int>& frameScene);

// Writes an uncompressed 24-bit TGA from rows bottom row first, B G R.
bool writeTga(const char* path, int width, int height, const unsigned char* bgrRows);

// A frame as read back: 4 bytes a pixel, B G R A (or R G B A when `rgba`),
// bottom row first. To B G R rows, bottom row first (a TGA's pixels):
void frameToBgr(const unsigned char* frame, int width, int height, bool rgba, unsigned char* bgr);
// To planar Y, U, V 4:2:0 (BT.601, video range), top row first, of the even
// part of the frame: an odd width or height loses its last column or its
// bottom row. `yuv` holds evenWidth x evenHeight x 3 / 2 bytes.
void frameToI420(const unsigned char* frame, int width, int height, bool rgba, unsigned char* yuv);

// Video settings. crf 18 is visually lossless with any preset; the preset was
// chosen by measuring captures on two cores without a graphics card, where
// llvmpipe and x264 share the processor: ultrafast costs about two thirds the CPU
// of superfast (a bigger file, the same quality). See the README.
const int CAPTURE_DEFAULT_CRF = 18;
const char* const CAPTURE_DEFAULT_PRESET = "ultrafast";

struct VideoSettings {
    int width;               // of the frames handed over, planar 4:2:0, top row first
    int height;
    int fps;
    int crf;
    const char* preset;
    const char* soundtrack;  // null: a video without sound
    int64_t firstFrame;      // the video starts at this frame; the sound at its time
    int encoderThreads;      // x264 threads; 0 lets ffmpeg choose
};

// True for a GL renderer that rasterises on the processor (Mesa's llvmpipe,
// softpipe, swrast): it and the encoder then share the same cores.
bool softwareRenderer(const char* glRenderer);

// The ffmpeg command line for a video capture (program name first).
std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings);

// Runs the show offline in `window` (not yet created); returns the exit status.
int runOffline(const Options& options, GlWindow* window);
