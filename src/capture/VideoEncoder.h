// SPDX-License-Identifier: MIT
// The video encoder: the ffmpeg program, started through the platform's
// process runner, reading 4:2:0 frames from a pipe and muxing them with the
// show's own sound (raw samples in a file, see ShowSound.h) into an H.264 file.
#pragma once

#include "platform/PlatProcess.h"

#include <cstdint>
#include <string>
#include <vector>

// Video settings. Quantizer 22 is visually lossless with any preset and, with
// ultrafast, makes files about the size the constant-rate factor 18 made, at a
// higher PSNR (see the README). The preset was chosen by measuring captures on
// two cores without a graphics card, where llvmpipe and x264 share the
// processor: ultrafast costs about two thirds the CPU of superfast (a bigger
// file, the same quality).
const int CAPTURE_DEFAULT_CRF = 22;
const char* const CAPTURE_DEFAULT_PRESET = "ultrafast";

struct VideoSettings {
    int width;               // of the frames handed over, planar 4:2:0, top row first
    int height;
    int fps;
    int crf;                 // x264's quantizer, the same for every picture
    const char* preset;
    const char* sound;       // raw 16-bit stereo samples from the first frame's time on; null: no sound
    int soundRate;           // of those samples
    int64_t firstFrame;      // the video starts at this frame
    int gop;                 // frames from one keyframe to the next
};

// The ffmpeg command line for a video capture (program name first). The
// encoding of every group of pictures depends on nothing before it: a
// keyframe every `gop` frames and nowhere else (closed groups, no scene-cut
// keyframes), one quantizer throughout (a constant-rate factor would carry
// the rate control's history across the keyframe), and one x264 thread (the
// thread count changes the bits). So a piece that starts on a keyframe
// encodes exactly as the same stretch of one whole run does, on any machine.
std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings);

// The ffmpeg command line that joins video pieces (a concat list, copied, not
// encoded again) and gives them the show's sound, encoded as in a whole run.
// `format` is ffmpeg's name for the container (mp4, matroska).
std::vector<std::string> joinArguments(const char* listPath, const char* sound, int soundRate, const char* format,
                                       const char* outputPath);

// Starts ffmpeg for `outputPath`; its input is the pipe in encoder->input.
bool startEncoder(plat::ChildProcess* encoder, const char* outputPath, const VideoSettings& settings);
// Closes the pipe and waits; true when ffmpeg ended with status 0.
bool finishEncoder(plat::ChildProcess* encoder);
