// SPDX-License-Identifier: MIT
// Timedemo figures: frame-time statistics of a run (nearest-rank
// percentiles), the one line --timedemo prints first and one line per scene
// shown after it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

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
// The show's name of a scene slot ("?" for none).
const char* sceneName(int slot);
// The lines after it: one per scene shown, in order of first appearance, from
// each frame's time and the scene slot it showed.
std::vector<std::string> formatSceneLines(const std::vector<double>& frameMs, const std::vector<int>& frameScene);

// The capture's progress bar after the frame at music time `ms`, for a run
// from `startMs` to `endMs`: the part being rendered is the whole bar, its
// times count from its start ("[####....]  50%     2.0 s / 4.0 s").
std::string formatProgress(int64_t ms, int64_t startMs, int64_t endMs);
