// SPDX-License-Identifier: MIT
// The timedemo chart: an SVG document whose tags balance, one band per
// stretch of a scene, named after it, and a frame-time line that keeps the
// slowest frame of every pixel column.
#include "capture/TimedemoChart.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

int count(const std::string& text, const std::string& part)
{
    int n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

// True when every opened element is closed in order (XML's own rule).
bool tagsBalance(const std::string& svg)
{
    std::vector<std::string> open;
    for (size_t at = svg.find('<'); at != std::string::npos; at = svg.find('<', at + 1)) {
        const size_t end = svg.find('>', at);
        if (end == std::string::npos)
            return false;
        const std::string tag = svg.substr(at + 1, end - at - 1);
        if (tag[0] == '?' || tag.back() == '/')
            continue;
        const std::string name = tag.substr(tag[0] == '/' ? 1 : 0, tag.find_first_of(" >", 1) - (tag[0] == '/' ? 1 : 0));
        if (tag[0] != '/') {
            open.push_back(name);
        } else {
            if (open.empty() || open.back() != name)
                return false;
            open.pop_back();
        }
    }
    return open.empty();
}

// The y coordinates of the frame-time line's points.
std::vector<double> lineYs(const std::string& svg)
{
    const size_t start = svg.find("points=\"", svg.find("class=\"frames\"")) + 8;
    const std::string points = svg.substr(start, svg.find('"', start) - start);
    std::vector<double> ys;
    for (size_t comma = points.find(','); comma != std::string::npos; comma = points.find(',', comma + 1))
        ys.push_back(std::stod(points.substr(comma + 1)));
    return ys;
}

} // namespace

TEST(TimedemoChart, ScenesBecomeNamedBandsInShowOrder)
{
    // sunstar (slot 3), kind (5), then sunstar again: three bands.
    TimedemoChartData data;
    data.frameMs = {2, 3, 4, 20, 5, 6};
    data.frameScene = {3, 3, 5, 5, 3, 3};
    data.fps = 10;
    data.width = 640;
    data.height = 480;
    const std::string svg = timedemoChartSvg(data);
    EXPECT_EQ(svg.rfind("<?xml", 0), 0u);
    EXPECT_TRUE(tagsBalance(svg)) << svg;
    EXPECT_EQ(count(svg, "<title>sunstar</title>"), 2);
    EXPECT_EQ(count(svg, "<title>kind</title>"), 1);
    EXPECT_LT(svg.find("<title>sunstar</title>"), svg.find("<title>kind</title>"));
    EXPECT_NE(svg.find("640x480 at 10 fps: 6 frames"), std::string::npos);
    // The slowest frame (20 ms, also the scale's top) touches the plot's top
    // edge, the others stay below it.
    const std::vector<double> ys = lineYs(svg);
    ASSERT_EQ(ys.size(), 6u);
    EXPECT_DOUBLE_EQ(ys[3], 56.0);
    for (size_t i : {0u, 1u, 2u, 4u, 5u})
        EXPECT_GT(ys[i], ys[3]) << i;
}

TEST(TimedemoChart, NoSpikeIsLostWhenFramesShareAColumn)
{
    // The whole show at 60 fps: far more frames than columns.
    TimedemoChartData data;
    data.frameMs.assign(13981, 1.0);
    data.frameScene.assign(13981, 3);
    data.frameMs[7000] = 50.0;
    const std::string svg = timedemoChartSvg(data);
    const std::vector<double> ys = lineYs(svg);
    EXPECT_LE(ys.size(), 1121u);
    int atTop = 0;
    for (double y : ys)
        atTop += y == 56.0;
    EXPECT_EQ(atTop, 1);
    EXPECT_TRUE(tagsBalance(svg));
}

TEST(TimedemoChart, AStartAtRunIsDrawnOverItsOwnPart)
{
    // --start-at 43125 at 60 fps: the time axis starts at the first frame's
    // time, not at 0.
    TimedemoChartData data;
    data.firstFrame = 2588;  // 43133 ms
    data.frameMs.assign(322, 4.0);
    data.frameScene.assign(322, 5);
    const std::string svg = timedemoChartSvg(data);
    EXPECT_NE(svg.find("text-anchor=\"middle\">44</text>"), std::string::npos);
    EXPECT_EQ(svg.find("text-anchor=\"middle\">0</text>"), std::string::npos);
    EXPECT_EQ(count(svg, "<title>kind</title>"), 1);
}
