// SPDX-License-Identifier: MIT
#include "capture/TimedemoChart.h"

#include "capture/FrameStats.h"
#include "services/ShowLength.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>

namespace {
// The plot is what the margins leave: 1200 - 64 - 16 = 1120 wide and 420 - 56 - 44 = 320 high.
// Title, axis numbers and axis names sit in the margins, so a smaller margin can cut them off.
const int kWidth = 1200;
const int kHeight = 420;
const int kLeft = 64;
const int kRight = 16;
const int kTop = 56;
const int kBottom = 44;
const int kPlotWidth = kWidth - kLeft - kRight;
const int kPlotHeight = kHeight - kTop - kBottom;

// The band colours, taken in turn: light enough for the line to stay readable.
const char* const kBandFills[] = {"#dde8f4", "#f4e8d4", "#e0f0dc", "#eee0f0", "#f0f0d8", "#dcf0f0"};

// 1, 2 or 5 times a power of ten, at least `value`.
double niceCeil(double value)
{
    // Zero has no finite logarithm. An empty run gets 1 here, which also keeps yMax above zero as
    // a divisor.
    if (value <= 0.0)
        return 1.0;
    // For 23.4 the power is 10, and the steps 10 and 20 are too small, so the result is 50.
    const double power = std::pow(10.0, std::floor(std::log10(value)));
    for (double step : {1.0, 2.0, 5.0, 10.0})
        if (step * power >= value)
            return step * power;
    return 10.0 * power;
}

void append(std::string* out, const char* format, ...) __attribute__((format(printf, 2, 3)));
void append(std::string* out, const char* format, ...)
{
    // Text past 511 characters is cut off, so each call writes a short fragment and the long point
    // list grows point by point.
    char buffer[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(buffer, sizeof(buffer), format, args);
    va_end(args);
    *out += buffer;
}
} // namespace

// SVG paints in document order, so the parts are appended from back to front: background, title,
// bands, grid, frame line, border.
std::string timedemoChartSvg(const TimedemoChartData& data)
{
    // Only frames with both a time and a scene are drawn, so vectors of unequal length are not
    // read past the shorter one.
    const size_t frames = std::min(data.frameMs.size(), data.frameScene.size());
    const int fps = data.fps > 0 ? data.fps : 60;
    const double startMs = static_cast<double>(virtualFrameMs(data.firstFrame, fps));
    const double endMs =
        frames > 1 ? static_cast<double>(virtualFrameMs(data.firstFrame + static_cast<int64_t>(frames) - 1, fps))
                   : startMs + 1.0;
    // At least 1 ms, so that xAt never divides by zero, even with one frame or none.
    const double spanMs = std::max(1.0, endMs - startMs);
    const double maxFrameMs =
        frames > 0 ? *std::max_element(data.frameMs.begin(), data.frameMs.begin() + static_cast<long>(frames)) : 0.0;
    const double yMax = niceCeil(maxFrameMs);
    auto xAt = [&](double ms) { return kLeft + (ms - startMs) / spanMs * kPlotWidth; };
    // SVG's y grows downwards: 0 ms lies at 376 and yMax at 56.
    auto yAt = [&](double frameMs) { return kTop + kPlotHeight - frameMs / yMax * kPlotHeight; };
    auto frameTime = [&](size_t i) {
        return static_cast<double>(virtualFrameMs(data.firstFrame + static_cast<int64_t>(i), fps));
    };

    std::string svg;
    append(&svg, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                 "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"%d\" height=\"%d\" viewBox=\"0 0 %d %d\" "
                 "font-family=\"sans-serif\" font-size=\"11\">\n",
           kWidth, kHeight, kWidth, kHeight);
    append(&svg, "<rect width=\"%d\" height=\"%d\" fill=\"#ffffff\"/>\n", kWidth, kHeight);
    const FrameStats stats =
        computeFrameStats(std::vector<double>(data.frameMs.begin(), data.frameMs.begin() + static_cast<long>(frames)),
                          0.0);
    append(&svg,
           "<text x=\"%d\" y=\"20\" font-size=\"14\">ostravelle --timedemo %dx%d at %d fps: %lld frames, "
           "median %.2f ms, p99 %.2f ms, max %.2f ms</text>\n",
           kLeft, data.width, data.height, fps, static_cast<long long>(frames), stats.medianMs, stats.p99Ms,
           stats.maxMs);

    // The scenes: one band for each stretch of frames showing one scene.
    svg += "<g class=\"scenes\">\n";
    int band = 0;
    for (size_t first = 0; first < frames;) {
        size_t last = first;
        // Only neighbouring frames are merged: scenes 3, 3, 5, 3 make three bands, the last in a
        // new colour.
        while (last + 1 < frames && data.frameScene[last + 1] == data.frameScene[first])
            ++last;
        const double x0 = xAt(frameTime(first));
        // A band ends where the next begins, which leaves no gap. The last frame lies on the right
        // edge itself, so a band holding only that frame has no width and relies on the 0.5
        // minimum below.
        const double x1 = last + 1 < frames ? xAt(frameTime(last + 1)) : kLeft + kPlotWidth;
        append(&svg, "<rect x=\"%.1f\" y=\"%d\" width=\"%.1f\" height=\"%d\" fill=\"%s\"><title>%s</title></rect>\n",
               x0, kTop, std::max(0.5, x1 - x0), kPlotHeight,
               kBandFills[static_cast<size_t>(band) % (sizeof(kBandFills) / sizeof(kBandFills[0]))],
               sceneName(data.frameScene[first]));
        // Upright names fit the narrow bands too.
        append(&svg, "<text transform=\"translate(%.1f %d) rotate(-90)\" text-anchor=\"end\" fill=\"#555555\">%s</text>\n",
               x0 + 11.0, kTop + 4, sceneName(data.frameScene[first]));
        ++band;
        first = last + 1;
    }
    svg += "</g>\n";

    // Axes and grid: seconds of music below, milliseconds a frame at the left.
    const double xStepS = niceCeil(spanMs / 1000.0 / 12.0);
    // Ticks are multiples of the step, not offsets from the start: a run from 65 s to 245 s has
    // step 20 and its first tick at 80. The extra half millisecond keeps a last tick that repeated
    // addition has pushed slightly past the end.
    for (double s = std::ceil(startMs / 1000.0 / xStepS) * xStepS; s * 1000.0 <= endMs + 0.5; s += xStepS) {
        const double x = xAt(s * 1000.0);
        append(&svg, "<line x1=\"%.1f\" y1=\"%d\" x2=\"%.1f\" y2=\"%d\" stroke=\"#999999\"/>\n", x, kTop + kPlotHeight,
               x, kTop + kPlotHeight + 5);
        append(&svg, "<text x=\"%.1f\" y=\"%d\" text-anchor=\"middle\">%g</text>\n", x, kTop + kPlotHeight + 18, s);
    }
    append(&svg, "<text x=\"%d\" y=\"%d\" text-anchor=\"middle\">music time (s)</text>\n", kLeft + kPlotWidth / 2,
           kHeight - 6);
    for (int i = 0; i <= 5; ++i) {
        const double value = yMax * i / 5.0;
        const double y = yAt(value);
        append(&svg, "<line x1=\"%d\" y1=\"%.1f\" x2=\"%d\" y2=\"%.1f\" stroke=\"#cccccc\"/>\n", kLeft, y,
               kLeft + kPlotWidth, y);
        append(&svg, "<text x=\"%d\" y=\"%.1f\" text-anchor=\"end\">%g</text>\n", kLeft - 6, y + 4, value);
    }
    append(&svg, "<text transform=\"translate(16 %d) rotate(-90)\" text-anchor=\"middle\">frame time (ms)</text>\n",
           kTop + kPlotHeight / 2);

    // The frame times: the slowest frame of each pixel column, so that no
    // spike is lost however many frames share a column.
    svg += "<polyline class=\"frames\" fill=\"none\" stroke=\"#b02020\" stroke-width=\"1\" points=\"";
    // No column is pending yet, so a run without frames writes no point.
    int column = -1;
    double columnMax = 0.0;
    bool firstPoint = true;
    // Writes the pending column as one point, so it must run before column and columnMax are
    // overwritten.
    auto flush = [&]() {
        if (column < 0)
            return;
        append(&svg, "%s%d,%.1f", firstPoint ? "" : " ", kLeft + column, yAt(columnMax));
        firstPoint = false;
    };
    for (size_t i = 0; i < frames; ++i) {
        // Frame times never decrease, so frames sharing a column are neighbours and one running
        // maximum is enough.
        const int c = std::min(kPlotWidth, static_cast<int>(std::lround(xAt(frameTime(i)) - kLeft)));
        if (c != column) {
            flush();
            column = c;
            columnMax = data.frameMs[i];
        } else {
            columnMax = std::max(columnMax, data.frameMs[i]);
        }
    }
    // The loop writes a column only when the next one starts, so the last is still pending.
    flush();
    svg += "\"/>\n";
    append(&svg, "<rect x=\"%d\" y=\"%d\" width=\"%d\" height=\"%d\" fill=\"none\" stroke=\"#333333\"/>\n", kLeft,
           kTop, kPlotWidth, kPlotHeight);
    svg += "</svg>\n";
    return svg;
}

bool writeTimedemoChart(const char* path, const TimedemoChartData& data)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    const std::string svg = timedemoChartSvg(data);
    const bool written = std::fwrite(svg.data(), 1, svg.size(), file) == svg.size();
    // Closing comes first so that it happens even after a short write. It also flushes buffered
    // data, so a full disk may show only here.
    return std::fclose(file) == 0 && written;
}
