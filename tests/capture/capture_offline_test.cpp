// SPDX-License-Identifier: MIT
// The offline renderer's pieces: the virtual clock and the first frame of a
// later start, the timedemo figures and lines, TGA frames, and the ffmpeg
// command line.
#include "capture/FrameSinks.h"
#include "capture/FrameStats.h"
#include "capture/OfflineRender.h"
#include "capture/VideoEncoder.h"
#include "services/ShowLength.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

TEST(CaptureOffline, VirtualClockIsFloorOfFrameTimesThousandOverFps)
{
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

TEST(CaptureOffline, FrameStatsUseNearestRank)
{
    std::vector<double> times;
    for (int i = 100; i >= 1; --i)
        times.push_back(i);  // unsorted on purpose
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

    FrameStats none = computeFrameStats({}, 0.0);
    EXPECT_EQ(none.frames, 0);
    EXPECT_EQ(none.fps, 0.0);
    EXPECT_EQ(none.maxMs, 0.0);
}

TEST(CaptureOffline, TimedemoLineHasTheFixedShape)
{
    FrameStats stats = {14000, 70.25, 199.288, 4.5, 9.25, 12.125, 30.0};
    EXPECT_EQ(formatTimedemo(stats), "timedemo frames=14000 seconds=70.250 fps=199.29 median_ms=4.500 "
                                     "p95_ms=9.250 p99_ms=12.125 max_ms=30.000");
}

TEST(CaptureOffline, TgaFrameIsUncompressedTopDownBgr)
{
    TempDir dir;
    const unsigned char rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9,  // top row
                                  10, 11, 12, 13, 14, 15, 16, 17, 18};
    ASSERT_TRUE(writeTga("f.tga", 3, 2, rows));
    std::vector<unsigned char> bytes = readBytes("f.tga");
    ASSERT_EQ(bytes.size(), 18u + sizeof(rows));
    std::vector<unsigned char> header(bytes.begin(), bytes.begin() + 18);
    EXPECT_EQ(header, (std::vector<unsigned char>{0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 2, 0, 24, 0x20}));
    EXPECT_TRUE(std::equal(bytes.begin() + 18, bytes.end(), rows));
    EXPECT_FALSE(writeTga("no/such/folder/f.tga", 3, 2, rows));
}

TEST(CaptureOffline, FirstFrameAtIsTheFirstFrameAtOrAfterTheTime)
{
    struct {
        int64_t ms;
        int fps;
        int64_t frame;
    } cases[] = {
        {0, 60, 0},     {1, 60, 1},         {16, 60, 1},        {17, 60, 2},       {1000, 60, 60},
        {10000, 60, 600}, {34000, 20, 680}, {10001, 20, 201},   {999, 7, 7},       {1001, 7, 8},
        {232999, 60, 13980}, {5, 1000, 5},
    };
    for (const auto& c : cases) {
        int64_t k = firstFrameAt(c.ms, c.fps);
        EXPECT_EQ(k, c.frame) << c.ms << " @ " << c.fps;
        // The defining property: frame k is at or after the time, frame k - 1 before it.
        EXPECT_GE(virtualFrameMs(k, c.fps), c.ms) << c.ms << " @ " << c.fps;
        if (k > 0) {
            EXPECT_LT(virtualFrameMs(k - 1, c.fps), c.ms) << c.ms << " @ " << c.fps;
        }
    }
}

TEST(CaptureOffline, ProgressCountsThePartBeingRendered)
{
    const struct {
        int64_t ms, startMs, endMs;
        const char* line;
    } cases[] = {
        // The whole show: the music time is the count.
        {0, 0, 233000, "[........................................]   0%      0.0 s / 233.0 s"},
        {116500, 0, 233000, "[####################....................]  50%    116.5 s / 233.0 s"},
        // --start-at 43125 --stop-at 48490: the piece's own start is 0 %.
        {43133, 43133, 48490, "[........................................]   0%      0.0 s / 5.4 s"},
        {45811, 43133, 48490, "[###################.....................]  49%      2.7 s / 5.4 s"},
        {48483, 43133, 48490, "[#######################################.]  99%      5.3 s / 5.4 s"},
        // A last frame past the end, and a piece of one frame, are full.
        {48500, 43133, 48490, "[########################################] 100%      5.4 s / 5.4 s"},
        {5000, 5000, 5000, "[########################################] 100%      0.0 s / 0.0 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(formatProgress(c.ms, c.startMs, c.endMs), c.line) << c.ms << " of " << c.startMs << ".." << c.endMs;
}

TEST(CaptureOffline, SceneLinesFollowFirstAppearance)
{
    // sunstar (3), kind (5), sunstar again, then boxen (6).
    std::vector<double> times = {4, 2, 9, 1, 3, 5, 7};
    std::vector<int> scenes = {3, 3, 5, 5, 3, 6, 5};
    EXPECT_EQ(formatSceneLines(times, scenes),
              (std::vector<std::string>{"scene sunstar frames=3 median_ms=3.000 p99_ms=4.000 max_ms=4.000",
                                        "scene kind frames=3 median_ms=7.000 p99_ms=9.000 max_ms=9.000",
                                        "scene boxen frames=1 median_ms=5.000 p99_ms=5.000 max_ms=5.000"}));
    EXPECT_TRUE(formatSceneLines({}, {}).empty());
}

TEST(CaptureOffline, FramesBecomeTgaRowsInEitherByteOrder)
{
    // A 2 x 2 frame, bottom row first as read back: the rows must swap and the
    // alpha bytes vanish.
    const unsigned char bgra[] = {1, 2, 3, 255, 4, 5, 6, 0, 7, 8, 9, 1, 10, 11, 12, 2};
    const unsigned char rgba[] = {3, 2, 1, 255, 6, 5, 4, 0, 9, 8, 7, 1, 12, 11, 10, 2};
    const std::vector<unsigned char> expected = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
    struct {
        const unsigned char* frame;
        bool rgba;
    } cases[] = {{bgra, false}, {rgba, true}};
    for (const auto& c : cases) {
        std::vector<unsigned char> bgr(12, 0xEE);
        frameToBgr(c.frame, 2, 2, c.rgba, bgr.data());
        EXPECT_EQ(bgr, expected) << (c.rgba ? "rgba" : "bgra");
    }
}

TEST(CaptureOffline, FramesBecomeTopDownI420OfTheEvenPart)
{
    // A 5 x 3 frame, bottom row first: the bottom row black, the top two rows
    // white on the left (2 columns) and red on the right, an odd last column
    // and (as the bottom row) an odd last row that the video drops.
    const int w = 5;
    const int h = 3;
    for (bool rgba : {false, true}) {
        std::vector<unsigned char> frame(static_cast<size_t>(w * h * 4), 0);
        auto set = [&](int x, int glRow, int r, int g, int b) {
            unsigned char* p = &frame[static_cast<size_t>((glRow * w + x) * 4)];
            p[0] = static_cast<unsigned char>(rgba ? r : b);
            p[1] = static_cast<unsigned char>(g);
            p[2] = static_cast<unsigned char>(rgba ? b : r);
            p[3] = 255;
        };
        for (int glRow = 1; glRow < 3; ++glRow)
            for (int x = 0; x < w; ++x) {
                if (x < 2)
                    set(x, glRow, 255, 255, 255);
                else
                    set(x, glRow, 255, 0, 0);
            }
        // 4 x 2 luma, then 2 x 1 of each chroma plane.
        std::vector<unsigned char> yuv(4 * 2 * 3 / 2, 0xEE);
        frameToI420(frame.data(), w, h, rgba, yuv.data());
        const char* order = rgba ? "rgba" : "bgra";
        for (int row = 0; row < 2; ++row) {
            EXPECT_NEAR(yuv[row * 4 + 0], 235, 1) << order;  // white in video range
            EXPECT_NEAR(yuv[row * 4 + 1], 235, 1) << order;
            EXPECT_NEAR(yuv[row * 4 + 2], 82, 2) << order;   // red
            EXPECT_NEAR(yuv[row * 4 + 3], 82, 2) << order;
        }
        EXPECT_NEAR(yuv[8], 128, 1) << order;  // white: no colour
        EXPECT_NEAR(yuv[10], 128, 1) << order;
        EXPECT_LT(yuv[9], 110) << order;        // red: little blue difference,
        EXPECT_GT(yuv[11], 220) << order;       // much red difference
    }
}

namespace {
VideoSettings videoSettings(int width, int height, int fps, const char* sound)
{
    return VideoSettings{width, height, fps, -1, nullptr, sound, 44100, 0, 2 * fps};
}

// The word after `option` in the command line, or "" when it is not there.
std::string valueOf(const std::vector<std::string>& args, const std::string& option)
{
    auto it = std::find(args.begin(), args.end(), option);
    return it != args.end() && it + 1 != args.end() ? *(it + 1) : "";
}
}

TEST(CaptureOffline, FfmpegGetsFileNamesNeverOptionsOrProtocols)
{
    std::vector<std::string> args = ffmpegArguments("-rm.mp4", videoSettings(640, 480, 30, "-sound.raw"));
    ASSERT_FALSE(args.empty());
    EXPECT_EQ(args.front(), "ffmpeg");
    EXPECT_EQ(args.back(), "file:-rm.mp4");
    auto has = [&](const std::string& word) { return std::find(args.begin(), args.end(), word) != args.end(); };
    EXPECT_EQ(valueOf(args, "-video_size"), "640x480");
    EXPECT_EQ(valueOf(args, "-framerate"), "30");
    EXPECT_EQ(valueOf(args, "-pixel_format"), "yuv420p");  // converted before the pipe
    // The show's own samples, described before their input; nothing for
    // ffmpeg to decode or seek.
    auto input = std::find(args.begin(), args.end(), std::string("file:-sound.raw"));
    ASSERT_NE(input, args.end());
    ASSERT_GE(input - args.begin(), 7);
    EXPECT_EQ(std::vector<std::string>(input - 7, input + 1),
              (std::vector<std::string>{"-f", "s16le", "-ar", "44100", "-ac", "2", "-i", "file:-sound.raw"}));
    EXPECT_TRUE(has("-shortest"));
    EXPECT_FALSE(has("-ss"));

    std::vector<std::string> silent = ffmpegArguments("rtmp://host/x.mkv", videoSettings(800, 600, 60, nullptr));
    EXPECT_EQ(silent.back(), "file:rtmp://host/x.mkv");
    EXPECT_EQ(std::count(silent.begin(), silent.end(), std::string("-i")), 1);
    EXPECT_EQ(std::find(silent.begin(), silent.end(), std::string("1:a")), silent.end());
}

TEST(CaptureOffline, FfmpegQualityAndStart)
{
    VideoSettings settings = videoSettings(640, 480, 60, "sound.raw");
    std::vector<std::string> defaults = ffmpegArguments("a.mp4", settings);
    EXPECT_EQ(valueOf(defaults, "-qp"), std::to_string(CAPTURE_DEFAULT_CRF));
    EXPECT_EQ(valueOf(defaults, "-preset"), CAPTURE_DEFAULT_PRESET);
    EXPECT_EQ(valueOf(defaults, "-c:v"), "libx264");

    settings.crf = 12;
    settings.preset = "slow";
    // A later start: the samples handed over already begin there.
    settings.firstFrame = 601;
    std::vector<std::string> chosen = ffmpegArguments("a.mp4", settings);
    EXPECT_EQ(valueOf(chosen, "-qp"), "12");
    EXPECT_EQ(valueOf(chosen, "-preset"), "slow");
    EXPECT_EQ(std::find(chosen.begin(), chosen.end(), std::string("-ss")), chosen.end());
}

TEST(CaptureOffline, KeyframesOnAFixedGridWhateverTheMachine)
{
    VideoSettings settings = videoSettings(640, 480, 30, nullptr);
    settings.gop = 60;
    std::vector<std::string> args = ffmpegArguments("a.mp4", settings);
    EXPECT_EQ(valueOf(args, "-g"), "60");
    EXPECT_EQ(valueOf(args, "-sc_threshold"), "0");  // no keyframe at a scene cut
    EXPECT_EQ(valueOf(args, "-flags"), "+cgop");
    EXPECT_EQ(valueOf(args, "-threads"), "1");       // the same bits on any machine
    EXPECT_EQ(std::find(args.begin(), args.end(), std::string("-crf")), args.end());
}

