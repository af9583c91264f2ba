// SPDX-License-Identifier: MIT
// The video encoder: the ffmpeg program, started through the platform's
// process runner, reading 4:2:0 frames from a pipe and muxing them with the
// show's own sound (raw samples in a file, see ShowSound.h) into an H.264 file.
#pragma once

#include "platform/PlatProcess.h"

#include <cstdint>
#include <string>
#include <vector>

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
    const char* sound;       // raw 16-bit stereo samples from the first frame's time on; null: no sound
    int soundRate;           // of those samples
    int64_t firstFrame;      // the video starts at this frame
    int encoderThreads;      // x264 threads; 0 lets ffmpeg choose
};

// True for a GL renderer that rasterises on the processor (Mesa's llvmpipe,
// softpipe, swrast): it and the encoder then share the same cores.
bool softwareRenderer(const char* glRenderer);

// The ffmpeg command line for a video capture (program name first).
std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings);

// Starts ffmpeg for `outputPath`; its input is the pipe in encoder->input.
bool startEncoder(plat::ChildProcess* encoder, const char* outputPath, const VideoSettings& settings);
// Closes the pipe and waits; true when ffmpeg ended with status 0.
bool finishEncoder(plat::ChildProcess* encoder);
