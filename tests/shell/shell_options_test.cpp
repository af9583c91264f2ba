// SPDX-License-Identifier: MIT
// The command line: what each option sets, and every way of getting it wrong.
#include "shell/Options.h"
#include "capture/OfflineRender.h"

#include <gtest/gtest.h>

#include <cstdint>

#include <string>
#include <vector>

namespace {
// Runs parseOptions on argument lists written as plain words and checks the result, the options
// and the error text together. parse() builds the argv for each list, makes the call and copies
// the strings that the tests read afterwards. Most tests are tables with one command line per row:
// accepted rows state the values expected, defaults included, and rejected rows state a part of
// the message. Many limits appear in both kinds of table, the last accepted value in one and the
// first refused value in the other, so a changed limit needs both edited.
struct Parsed {
    OptionsResult result;
    Options options;
    std::string error;
};

Parsed parse(std::vector<std::string> words)
{
    // The program name takes index 0, as in main. It goes in before any pointer is taken, because
    // the insert may move the strings.
    words.insert(words.begin(), "ostravelle");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // The closing null is not counted in argc, which is words.size().
    argv.push_back(nullptr);
    Parsed parsed;
    // The buffer is copied into parsed.error after every outcome, so the parser has to leave a
    // terminated string in it even when it reports no error.
    char error[256];
    parsed.result = parseOptions(static_cast<int>(words.size()), argv.data(), &parsed.options, error, sizeof(error));
    parsed.error = error;
    // The options point into argv: copy what the tests look at.
    static std::string capture, data, preset, chart;
    // The statics outlive this call but are shared by all calls: the next parse() overwrites them,
    // so a test must read these strings before it parses again. Another string option read by a
    // test needs the same copy, since words is gone on return.
    capture = parsed.options.capturePath ? parsed.options.capturePath : "";
    // Null stays null, so a test can still tell an option that was not given from one with an
    // empty value.
    parsed.options.capturePath = parsed.options.capturePath ? capture.c_str() : nullptr;
    data = parsed.options.dataDir ? parsed.options.dataDir : "";
    parsed.options.dataDir = parsed.options.dataDir ? data.c_str() : nullptr;
    preset = parsed.options.preset ? parsed.options.preset : "";
    parsed.options.preset = parsed.options.preset ? preset.c_str() : nullptr;
    chart = parsed.options.chartPath ? parsed.options.chartPath : "";
    parsed.options.chartPath = parsed.options.chartPath ? chart.c_str() : nullptr;
    return parsed;
}
}

TEST(ShellOptions, ValidCommandLines)
{
    // The size stays 0x0 with modeGiven false when nothing on the line settles a mode, as with
    // --log alone. --windowed, --timedemo or --capture without a size settles it at 1024x768. A
    // stopAt of -1 means no stop time, which keeps 0 usable as a real one.
    struct Case {
        std::vector<std::string> words;
        int width, height;
        bool fullscreen, modeGiven, log, timedemo;
        const char* capture;
        int fps;
        long stopAt;
    } cases[] = {
        {{}, 0, 0, true, false, false, false, nullptr, 60, -1},
        {{"--log"}, 0, 0, true, false, true, false, nullptr, 60, -1},
        {{"--mode", "640x480"}, 640, 480, true, true, false, false, nullptr, 60, -1},
        {{"--mode", "800x600", "--windowed"}, 800, 600, false, true, false, false, nullptr, 60, -1},
        {{"--fullscreen", "--mode", "1024x768"}, 1024, 768, true, true, false, false, nullptr, 60, -1},
        {{"--windowed"}, 1024, 768, false, true, false, false, nullptr, 60, -1},
        {{"--timedemo", "--stop-at", "5000", "--fps", "30"}, 1024, 768, true, true, false, true, nullptr, 30, 5000},
        {{"--capture", "out", "--mode", "640x480"}, 640, 480, true, true, false, false, "out", 60, -1},
        {{"--capture", "show.mp4", "--stop-at", "0"}, 1024, 768, true, true, false, false, "show.mp4", 60, 0},
    };
    for (const Case& c : cases) {
        // The joined words label each failure, as a row has no name of its own.
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        Parsed p = parse(c.words);
        // Values are worth comparing only after a successful parse, so a refused row ends the test
        // and shows the parser's message.
        ASSERT_EQ(p.result, OptionsResult::Run) << line << p.error;
        EXPECT_EQ(p.options.width, c.width) << line;
        EXPECT_EQ(p.options.height, c.height) << line;
        EXPECT_EQ(p.options.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(p.options.modeGiven, c.modeGiven) << line;
        EXPECT_EQ(p.options.log, c.log) << line;
        EXPECT_EQ(p.options.timedemo, c.timedemo) << line;
        // Compared as strings, because comparing the pointers would compare addresses. Null counts
        // as empty here.
        EXPECT_EQ(std::string(p.options.capturePath ? p.options.capturePath : ""), std::string(c.capture ? c.capture : ""))
            << line;
        EXPECT_EQ(p.options.fps, c.fps) << line;
        EXPECT_EQ(p.options.stopAtMs, c.stopAt) << line;
    }
}

// The options of the data folder, the live show and capture: what each sets,
// and the defaults when they are absent.
TEST(ShellOptions, DataLiveAndCaptureOptions)
{
    // Several rows sit on a limit: seed 4294967295 is the largest 32-bit value, sizes run from
    // 64x64 to 7680x4320, and crf from 0 to 51. Seed 0 is valid, so seedGiven has to tell it from
    // no seed, and crf uses -1 for not given. --size fills the same width and height as --mode.
    // The last row starts and stops at 5: equal times are accepted, and only an earlier stop is
    // refused.
    struct Case {
        std::vector<std::string> words;
        const char* dataDir;
        bool vsync;
        long startAt;
        bool seedGiven;
        uint32_t seed;
        bool sizeGiven;
        int width, height;
        int crf;
        const char* preset;
    } cases[] = {
        {{}, nullptr, true, 0, false, 0, false, 0, 0, -1, nullptr},
        {{"--data", "/srv/show", "--vsync", "off"}, "/srv/show", false, 0, false, 0, false, 0, 0, -1, nullptr},
        {{"--vsync", "on", "--start-at", "34000"}, nullptr, true, 34000, false, 0, false, 0, 0, -1, nullptr},
        {{"--timedemo", "--seed", "4294967295", "--size", "1440x1080"}, nullptr, true, 0, true, 4294967295u, true,
         1440, 1080, -1, nullptr},
        {{"--capture", "f", "--size", "64x64", "--seed", "0"}, nullptr, true, 0, true, 0, true, 64, 64, -1, nullptr},
        {{"--capture", "f", "--size", "7680x4320"}, nullptr, true, 0, false, 0, true, 7680, 4320, -1, nullptr},
        {{"--capture", "a.mkv", "--crf", "0", "--preset", "veryfast", "--start-at", "10000", "--stop-at", "12000"},
         nullptr, true, 10000, false, 0, false, 1024, 768, 0, "veryfast"},
        {{"--capture", "a.mp4", "--crf", "51", "--stop-at", "5", "--start-at", "5"}, nullptr, true, 5, false, 0, false,
         1024, 768, 51, nullptr},
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        Parsed p = parse(c.words);
        ASSERT_EQ(p.result, OptionsResult::Run) << line << p.error;
        // A dash stands for null on both sides, so an empty string in place of null would fail.
        EXPECT_EQ(std::string(p.options.dataDir ? p.options.dataDir : "-"), std::string(c.dataDir ? c.dataDir : "-"))
            << line;
        EXPECT_EQ(p.options.vsync, c.vsync) << line;
        EXPECT_EQ(p.options.startAtMs, c.startAt) << line;
        EXPECT_EQ(p.options.seedGiven, c.seedGiven) << line;
        EXPECT_EQ(p.options.seed, c.seed) << line;
        EXPECT_EQ(p.options.sizeGiven, c.sizeGiven) << line;
        EXPECT_EQ(p.options.width, c.width) << line;
        EXPECT_EQ(p.options.height, c.height) << line;
        EXPECT_EQ(p.options.crf, c.crf) << line;
        EXPECT_EQ(std::string(p.options.preset ? p.options.preset : "-"), std::string(c.preset ? c.preset : "-"))
            << line;
    }
}

TEST(ShellOptions, HelpAndVersionWinOverTheRest)
{
    // Neither line is complete enough to need a mode; in the second, the options read before
    // --version do not turn the result into a run.
    EXPECT_EQ(parse({"--help"}).result, OptionsResult::Help);
    EXPECT_EQ(parse({"--mode", "640x480", "--version"}).result, OptionsResult::Version);
}

TEST(ShellOptions, ChartGoesWithTheTimedemo)
{
    Parsed p = parse({"--timedemo", "--chart", "frames.svg"});
    ASSERT_EQ(p.result, OptionsResult::Run) << p.error;
    // Read before the next parse() call, which reuses the storage behind this pointer.
    EXPECT_STREQ(p.options.chartPath, "frames.svg");
    EXPECT_EQ(parse({"--timedemo"}).options.chartPath, nullptr);
}

TEST(ShellOptions, BadCommandLinesNameTheProblem)
{
    // Each row breaks one rule, and the expected part is long enough to show which. Numbers just
    // past a limit are refused, such as offset 501, seed 4294967296 (2 to the power of 32) and crf
    // 52. So are forms a lenient number reader would take, such as "+5" and "60x". 1280x1024 fails
    // without --windowed because full screen is the default. Segments count from 0, so with three
    // of them --segment 3 is already out of range.
    struct Case {
        std::vector<std::string> words;
        const char* errorPart;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-m"}, "unknown option '-m'"},
        {{"640x480"}, "unknown option '640x480'"},
        {{"--mode"}, "--mode needs a value"},
        {{"--mode", "1280x1024"}, "full screen comes in 640x480, 800x600 and 1024x768 only; --mode desktop"},
        {{"--mode", "1280x720", "--fullscreen"}, "full screen comes in"},
        {{"--mode", "63x64", "--windowed"}, "unknown mode '63x64'"},
        {{"--mode", "7681x100", "--windowed"}, "unknown mode"},
        {{"--mode", "desktop", "--windowed"}, "--mode desktop is full screen"},
        {{"--mode", "desktop", "--timedemo"}, "--mode desktop is for the live show"},
        {{"--audio-offset", "501"}, "bad audio offset '501'"},
        {{"--audio-offset", "-501"}, "bad audio offset"},
        {{"--audio-offset", "+5"}, "bad audio offset"},
        {{"--audio-offset", "--5"}, "bad audio offset"},
        {{"--timedemo", "--audio-offset", "0"}, "--audio-offset is for the live show"},
        {{"--capture", "a.mp4", "--audio-offset", "20"}, "--audio-offset is for the live show"},
        {{"--mode", "640X480"}, "unknown mode"},
        {{"--fullscreen", "--windowed"}, "exclude each other"},
        {{"--capture", "a", "--timedemo"}, "exclude each other"},
        {{"--capture"}, "--capture needs a value"},
        {{"--capture", ""}, "--capture needs a path"},
        {{"--timedemo", "--fps", "0"}, "bad frame rate '0'"},
        {{"--timedemo", "--fps", "60x"}, "bad frame rate"},
        {{"--timedemo", "--fps", "-5"}, "bad frame rate"},
        {{"--timedemo", "--fps", "1001"}, "bad frame rate"},
        {{"--timedemo", "--stop-at", "-1"}, "bad time '-1'"},
        {{"--timedemo", "--stop-at", "99999999999999"}, "bad time"},
        {{"--timedemo", "--stop-at", "+5"}, "bad time"},
        {{"--fps", "30"}, "--fps needs --capture or --timedemo"},
        {{"--stop-at", "30"}, "--stop-at needs --capture or --timedemo"},
        {{"--data"}, "--data needs a value"},
        {{"--data", ""}, "--data needs a folder"},
        {{"--vsync", "adaptive"}, "bad vsync 'adaptive'"},
        {{"--vsync"}, "--vsync needs a value"},
        {{"--seed", "1"}, "--seed needs --capture or --timedemo"},
        {{"--timedemo", "--seed", "4294967296"}, "bad seed"},
        {{"--timedemo", "--seed", "-1"}, "bad seed"},
        {{"--start-at", "-1"}, "bad time '-1'"},
        {{"--timedemo", "--start-at", "5000", "--stop-at", "4999"}, "comes before --start-at"},
        {{"--size", "1440x1080"}, "--size needs --capture or --timedemo"},
        {{"--timedemo", "--size", "63x64"}, "bad size '63x64'"},
        {{"--timedemo", "--size", "64x4321"}, "bad size"},
        {{"--timedemo", "--size", "7681x64"}, "bad size"},
        {{"--timedemo", "--size", "1440"}, "bad size"},
        {{"--timedemo", "--size", "1440x"}, "bad size"},
        {{"--timedemo", "--size", "x1080"}, "bad size"},
        {{"--timedemo", "--size", "1440x1080x2"}, "bad size"},
        {{"--timedemo", "--mode", "640x480", "--size", "1440x1080"}, "--mode and --size exclude each other"},
        {{"--capture", "frames", "--crf", "20"}, "--crf needs --capture with a .mp4 or .mkv file"},
        {{"--timedemo", "--preset", "fast"}, "--preset needs --capture"},
        {{"--capture", "f", "--chart", "c.svg"}, "--chart needs --timedemo"},
        {{"--chart", "c.svg"}, "--chart needs --timedemo"},
        {{"--timedemo", "--chart", ""}, "--chart needs a file"},
        {{"--timedemo", "--chart"}, "--chart needs a value"},
        {{"--capture", "a.mp4", "--crf", "52"}, "bad crf '52'"},
        {{"--capture", "a.mp4", "--preset", "placebo"}, "unknown preset 'placebo'"},
        {{"--capture", "a.mp4", "--seed", "1", "--segments", "0", "--plan"}, "bad segment count '0'"},
        {{"--capture", "a.mp4", "--seed", "1", "--segments", "3"}, "one of --segment I, --plan and --join"},
        {{"--capture", "a.mp4", "--seed", "1", "--segments", "3", "--plan", "--join"}, "one of --segment I"},
        {{"--capture", "a.mp4", "--seed", "1", "--segments", "3", "--segment", "3"}, "--segment 3 is not one of 0 to 2"},
        {{"--capture", "a.mp4", "--seed", "1", "--segments", "3", "--segment", "-1"}, "bad segment '-1'"},
        {{"--capture", "a.mp4", "--segments", "3", "--segment", "1"}, "--segments needs --seed N"},
        {{"--timedemo", "--seed", "1", "--segments", "3", "--plan"}, "--segments needs --capture PATH"},
        {{"--capture", "a.mp4", "--seed", "1", "--join"}, "--join needs --segments N"},
        {{"--capture", "a.mp4", "--seed", "1", "--segment", "2"}, "--segment needs --segments N"},
    };
    // Expectations rather than assertions, so one wrong message does not hide the rows after it.
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        Parsed p = parse(c.words);
        EXPECT_EQ(p.result, OptionsResult::Error) << line;
        // Only a part has to match, so the rest of the wording can change without touching the
        // table.
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << line << "-> " << p.error;
        // The message must be a single line with no newline at its end.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << line;
    }
}

TEST(ShellOptions, SplitCapture)
{
    // Segment 3 of 4 is the last one. Choosing a segment leaves plan and join off.
    Parsed segment = parse({"--capture", "a.mp4", "--seed", "7", "--segments", "4", "--segment", "3", "--fps", "30"});
    ASSERT_EQ(segment.result, OptionsResult::Run) << segment.error;
    EXPECT_EQ(segment.options.segments, 4);
    EXPECT_EQ(segment.options.segment, 3);
    EXPECT_FALSE(segment.options.plan || segment.options.join);

    // The options come in another order, and the path has no video extension. Seed 0 satisfies the
    // rule that a split capture needs a seed, so the check cannot be for a nonzero value.
    Parsed join = parse({"--join", "--segments", "2", "--capture", "frames", "--seed", "0"});
    ASSERT_EQ(join.result, OptionsResult::Run) << join.error;
    EXPECT_TRUE(join.options.join);
    // Joining works on no single segment, so the index keeps its -1.
    EXPECT_EQ(join.options.segment, -1);

    // A capture that is not split has a segment count of 0, a value that --segments itself
    // refuses.
    Parsed whole = parse({"--capture", "a.mp4"});
    EXPECT_EQ(whole.options.segments, 0);
    EXPECT_EQ(whole.options.segment, -1);
    EXPECT_FALSE(whole.options.plan || whole.options.join);
}

TEST(ShellOptions, VideoCaptureIsRecognisedByItsExtension)
{
    // Letter case does not matter. A trailing slash makes the path a folder in spite of its name,
    // and ".mp4" with nothing before the dot does not count as a video.
    struct {
        const char* path;
        bool video;
    } cases[] = {{"show.mp4", true}, {"show.MKV", true}, {"dir/x.mkv", true}, {"frames", false},
                 {"show.mp4/", false}, {".mp4", false}, {"show.avi", false}};
    for (const auto& c : cases)
        EXPECT_EQ(captureIsVideo(c.path), c.video) << c.path;
}

TEST(ShellOptions, DesktopAnyWindowSizeAndAudioOffset)
{
    // Windows take any size from 64x64 to 7680x4320, and the audio offset reaches -500 and 500
    // inclusive. The capture row keeps fullscreen true yet accepts 1280x720, so the three
    // full-screen sizes do not bind a capture. Each row needs at least two words, because the
    // failure messages index words[1].
    struct Case {
        std::vector<std::string> words;
        bool desktop;
        bool fullscreen;
        int width, height;
        int audioOffsetMs;
    } cases[] = {
        // Desktop takes the display's size; 1024x768 is its window's.
        {{"--mode", "desktop"}, true, true, 1024, 768, 0},
        {{"--mode", "desktop", "--fullscreen"}, true, true, 1024, 768, 0},
        {{"--mode", "1280x720", "--windowed"}, false, false, 1280, 720, 0},
        {{"--windowed", "--mode", "64x64"}, false, false, 64, 64, 0},
        {{"--mode", "7680x4320", "--windowed"}, false, false, 7680, 4320, 0},
        {{"--mode", "1024x768", "--audio-offset", "-500"}, false, true, 1024, 768, -500},
        {{"--audio-offset", "500", "--mode", "desktop"}, true, true, 1024, 768, 500},
        {{"--capture", "f", "--mode", "1280x720"}, false, true, 1280, 720, 0},
    };
    for (const Case& c : cases) {
        Parsed p = parse(c.words);
        ASSERT_EQ(p.result, OptionsResult::Run) << c.words[0] << " " << p.error;
        EXPECT_EQ(p.options.desktop, c.desktop) << c.words[1];
        EXPECT_EQ(p.options.fullscreen, c.fullscreen) << c.words[1];
        // Holds for every row because each one has --mode, desktop included.
        EXPECT_TRUE(p.options.modeGiven) << c.words[1];
        EXPECT_EQ(p.options.width, c.width) << c.words[1];
        EXPECT_EQ(p.options.height, c.height) << c.words[1];
        EXPECT_EQ(p.options.audioOffsetMs, c.audioOffsetMs) << c.words[1];
    }
}
