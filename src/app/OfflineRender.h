// Offline rendering of the show: --capture (TGA frames into a folder, or a
// video with the soundtrack through ffmpeg) and --timedemo (frame-time
// figures). The music clock is virtual: frame k reads floor(k * 1000 / fps) ms
// for every read in that frame; no sound device is opened and no real time
// reaches the show. Message boxes go to standard error.
#pragma once

#include "app/Options.h"

#include <cstdint>
#include <string>
#include <vector>

struct GlWindow;

// Music time of frame k on the virtual clock.
int64_t virtualFrameMs(int64_t frame, int fps);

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
// The one line --timedemo prints.
std::string formatTimedemo(const FrameStats& stats);

// Writes an uncompressed 24-bit TGA from rows bottom row first, B G R.
bool writeTga(const char* path, int width, int height, const unsigned char* bgrRows);

// The ffmpeg command line for a video capture (program name first).
std::vector<std::string> ffmpegArguments(const char* outputPath, int width, int height, int fps,
                                         const char* soundtrack);

// Runs the show offline in `window` (not yet created); returns the exit status.
int runOffline(const Options& options, GlWindow* window);
