// The offline renderer's pieces: the virtual clock, the timedemo figures and
// line, TGA frames, and the ffmpeg command line.
#include "app/OfflineRender.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

// Checks the offline rendering helpers against worked values: each test calls a helper directly
// and compares what it returns or writes. The TGA test goes through a real file in a temporary
// folder, while the ffmpeg test looks only at the argument list.
TEST(ShellOffline, VirtualClockIsFloorOfFrameTimesThousandOverFps)
{
    // Frame 1 at 60 fps is 16.67 ms and must give 16. The last case multiplies to 10000000000
    // before the division, which needs 64-bit arithmetic.
    struct {
        int64_t frame;
        int fps;
        int64_t ms;
    } cases[] = {
        {0, 60, 0},     {1, 60, 16},     {2, 60, 33},          {3, 60, 50},    {59, 60, 983},
        {60, 60, 1000}, {1, 30, 33},     {1, 7, 142},          {7, 7, 1000},   {13980, 60, 233000},
        {1, 1000, 1},   {233001, 1000, 233001}, {10000000, 60, 166666666},
    };
    for (const auto& c : cases)
        EXPECT_EQ(virtualFrameMs(c.frame, c.fps), c.ms) << c.frame << " @ " << c.fps;
}

TEST(ShellOffline, FrameStatsUseNearestRank)
{
    std::vector<double> times;
    for (int i = 100; i >= 1; --i)
        times.push_back(i);  // unsorted on purpose
    // With the values 1 to 100 the rank equals the value, so p95 is 95 and the median is 50, not
    // the average 50.5. The rate is 100 frames / 4 s = 25.
    FrameStats stats = computeFrameStats(times, 4.0);
    EXPECT_EQ(stats.frames, 100);
    EXPECT_DOUBLE_EQ(stats.seconds, 4.0);
    EXPECT_DOUBLE_EQ(stats.fps, 25.0);
    EXPECT_DOUBLE_EQ(stats.medianMs, 50.0);
    EXPECT_DOUBLE_EQ(stats.p95Ms, 95.0);
    EXPECT_DOUBLE_EQ(stats.p99Ms, 99.0);
    EXPECT_DOUBLE_EQ(stats.maxMs, 100.0);

    FrameStats one = computeFrameStats({7.5}, 0.0075);
    EXPECT_DOUBLE_EQ(one.medianMs, 7.5);
    EXPECT_DOUBLE_EQ(one.p99Ms, 7.5);
    EXPECT_DOUBLE_EQ(one.maxMs, 7.5);

    // No frames in no time must give zeros, not the result of 0 / 0.
    FrameStats none = computeFrameStats({}, 0.0);
    EXPECT_EQ(none.frames, 0);
    EXPECT_EQ(none.fps, 0.0);
    EXPECT_EQ(none.maxMs, 0.0);
}

TEST(ShellOffline, TimedemoLineHasTheFixedShape)
{
    FrameStats stats = {14000, 70.25, 199.288, 4.5, 9.25, 12.125, 30.0};
    EXPECT_EQ(formatTimedemo(stats), "timedemo frames=14000 seconds=70.250 fps=199.29 median_ms=4.500 "
                                     "p95_ms=9.250 p99_ms=12.125 max_ms=30.000");
}

TEST(ShellOffline, TgaFrameIsUncompressedBottomUpBgr)
{
    TempDir dir;
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9,  // bottom row
                                  10, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(writeTga("f.tga", 3, 2, rows));
    std::vector<unsigned char> bytes = readBytes("f.tga");
    ASSERT_EQ(bytes.size(), 18u + sizeof(rows));
    std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 18);
    // Type 2 is uncompressed true colour; 3 and 2 are the little-endian width and height, 24 the
    // bits per pixel. The final 0 puts the origin at the bottom left, so the rows are written in
    // the order given.
    EXPECT_EQ(header, (std::vector<unsigned char>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0}));
    EXPECT_TRUE(std::equal(bytes.begin() + 18, bytes.end(), rows));
    EXPECT_FALSE(writeTga("no/such/folder/f.tga", 3, 2, rows));
}

TEST(ShellOffline, FfmpegGetsFileNamesNeverOptionsOrProtocols)
{
    // A bare name with a leading dash would read as an option; the file: prefix makes it a plain
    // path.
    std::vector<std::string> args = ffmpegArguments("-rm.mp4", 640, 480, 30, "data/vigildnb.mp3");
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(args.back(), "file:-rm.mp4");
    auto has = [&](const std::string& word) { return std::find(args.begin(), args.end(), word) != args.end(); };
    EXPECT_TRUE(has("640x480"));
    EXPECT_TRUE(has("30"));
    EXPECT_TRUE(has("file:data/vigildnb.mp3"));
    EXPECT_TRUE(has("-shortest"));

    std::vector<std::string> silent = ffmpegArguments("rtmp://host/x.mkv", 800, 600, 60, nullptr);
    EXPECT_EQ(silent.back(), "file:rtmp://host/x.mkv");
    // Without music there is one input, the pictures, and no audio stream of a second input to
    // map.
    EXPECT_EQ(std::count(silent.begin(), silent.end(), std::string("-i")), 1);
    EXPECT_EQ(std::find(silent.begin(), silent.end(), std::string("1:a")), silent.end());
}
