// SPDX-License-Identifier: MIT
#include "capture/FrameStats.h"

#include "show/Demo.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace {
// Turns the frame times of a run into figures and lines of text. computeFrameStats sorts a copy of
// the times and picks percentiles by nearest rank, so with at least one frame a percentile is a
// time that was measured, not a mean of two. formatSceneLines groups the times by scene slot and
// puts each group through the same statistics. formatProgress stands apart and works from music
// times alone.
double nearestRank(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    // Ranks count from 1: of 10 sorted times, 0.5 picks the 5th and 0.95 picks ceil(9.5), the
    // 10th.
    size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    if (rank < 1)
        rank = 1;
    return sorted[std::min(rank, sorted.size()) - 1];
}

} // namespace

const char* sceneName(int slot)
{
    for (const DemoSceneLoad& load : g_sceneLoads)
        if (load.m_slot == slot)
            return load.m_name;
    return "?";
}

FrameStats computeFrameStats(const std::vector<double>& frameMs, double seconds)
{
    FrameStats stats = {};
    stats.frames = static_cast<int64_t>(frameMs.size());
    stats.seconds = seconds;
    // formatSceneLines passes 0 seconds and gets 0 here instead of a division by zero.
    stats.fps = seconds > 0.0 ? static_cast<double>(stats.frames) / seconds : 0.0;
    std::vector<double> sorted(frameMs);
    std::sort(sorted.begin(), sorted.end());
    stats.medianMs = nearestRank(sorted, 0.5);
    stats.p95Ms = nearestRank(sorted, 0.95);
    stats.p99Ms = nearestRank(sorted, 0.99);
    stats.maxMs = sorted.empty() ? 0.0 : sorted.back();
    return stats;
}

std::string formatTimedemo(const FrameStats& stats)
{
    char line[256];
    std::snprintf(line, sizeof(line), "timedemo frames=%lld seconds=%.3f fps=%.2f median_ms=%.3f p95_ms=%.3f "
                                      "p99_ms=%.3f max_ms=%.3f",
                  static_cast<long long>(stats.frames), stats.seconds, stats.fps, stats.medianMs, stats.p95Ms,
                  stats.p99Ms, stats.maxMs);
    return line;
}

std::vector<std::string> formatSceneLines(const std::vector<double>& frameMs, const std::vector<int>& frameScene)
{
    std::vector<int> order;
    std::vector<std::vector<double>> times;
    for (size_t i = 0; i < frameMs.size() && i < frameScene.size(); ++i) {
        // order and times run in parallel: a slot's index in one is its index in the other. A slot
        // not seen before gives order.size(), and both lists then grow together.
        size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), frameScene[i]) - order.begin());
        if (at == order.size()) {
            order.push_back(frameScene[i]);
            times.emplace_back();
        }
        times[at].push_back(frameMs[i]);
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < order.size(); ++i) {
        FrameStats stats = computeFrameStats(times[i], 0.0);
        char line[256];
        std::snprintf(line, sizeof(line), "scene %s frames=%lld median_ms=%.3f p99_ms=%.3f max_ms=%.3f",
                      sceneName(order[i]), static_cast<long long>(stats.frames), stats.medianMs, stats.p99Ms,
                      stats.maxMs);
        lines.push_back(line);
    }
    return lines;
}

std::string formatProgress(int64_t ms, int64_t startMs, int64_t endMs)
{
    const int kWidth = 40;
    const int64_t length = endMs - startMs;
    const int64_t done = std::max<int64_t>(0, ms - startMs);
    // A run from 1000 to 5000 ms at 3000 ms has done 2000 of 4000: fraction 0.5, 20 of 40 marks. A
    // run without length shows a full bar.
    const double fraction =
        length > 0 ? std::min(1.0, static_cast<double>(done) / static_cast<double>(length)) : 1.0;
    const int filled = static_cast<int>(fraction * kWidth);
    std::string bar(static_cast<size_t>(kWidth), '.');
    bar.replace(0, static_cast<size_t>(filled), static_cast<size_t>(filled), '#');
    char text[128];
    std::snprintf(text, sizeof(text), "[%s] %3d%%  %7.1f s / %.1f s", bar.c_str(), static_cast<int>(fraction * 100.0),
                  static_cast<double>(std::min(done, std::max<int64_t>(0, length))) / 1000.0,
                  static_cast<double>(std::max<int64_t>(0, length)) / 1000.0);
    return text;
}
