// SPDX-License-Identifier: MIT
// --timedemo --chart FILE: the frame times of a run drawn over the show's
// time, with the scenes as bands behind them, as an SVG file. Written as
// plain text: no drawing library in the program for one picture.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct TimedemoChartData {
    std::vector<double> frameMs;   // render time of each frame
    std::vector<int> frameScene;   // the scene slot each frame showed
    int64_t firstFrame = 0;        // the run's first frame number
    int fps = 60;                  // frame k shows music time floor(k * 1000 / fps)
    int width = 0;                 // the picture size rendered, for the title
    int height = 0;
};

// The whole SVG document.
std::string timedemoChartSvg(const TimedemoChartData& data);

// Writes it to `path`; false when the file cannot be written.
bool writeTimedemoChart(const char* path, const TimedemoChartData& data);
