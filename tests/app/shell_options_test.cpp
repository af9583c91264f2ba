// The command line: what each option sets, and every way of getting it wrong.
#include "app/Options.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Feeds word lists to the command-line parser and compares the settings or the error text that
// come back. parse() turns the words into an argv array, calls parseOptions() and returns result,
// options and error together as one Parsed. The tests for valid and bad command lines run through
// tables of cases, so a new option or error is covered by adding a row. A Parsed keeps a usable
// capture path only until the next call of parse().
struct Parsed {
    OptionsResult result;
    Options options;
    std::string error;
};

Parsed parse(std::vector<std::string> words)
{
    // The program name takes slot 0 as in a real argv. It goes in before any pointer is taken,
    // since inserting moves the strings.
    words.insert(words.begin(), "ostravelle");
    std::vector<char*> argv;
    // These pointers refer to the local words and end with this call. An empty word still gives a
    // valid pointer, to its terminator.
    for (std::string& word : words)
        argv.push_back(&word[0]);
    // The closing null is not counted in argc, which is taken from words.size().
    argv.push_back(nullptr);
    Parsed parsed;
    // The text is read after success too, so the parser has to leave a terminated string here in
    // every case.
    char error[256];
    parsed.result = parseOptions(static_cast<int>(words.size()), argv.data(), &parsed.options, error, sizeof(error));
    parsed.error = error;
    // The options point into argv: copy what the tests look at.
    static std::string capture;
    // Static, so that the pointer outlives this call; the next call overwrites it.
    capture = parsed.options.capturePath ? parsed.options.capturePath : "";
    parsed.options.capturePath = parsed.options.capturePath ? capture.c_str() : nullptr;
    return parsed;
}
}

TEST(ShellOptions, ValidCommandLines)
{
    // With no display option the size stays 0x0 and modeGiven false. --windowed, --timedemo or
    // --capture without --mode gives 1024x768 and sets modeGiven. A stopAt of -1 means no stop
    // time, which keeps it apart from the valid time 0.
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
        // The joined words identify the failing row in the messages.
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        Parsed p = parse(c.words);
        // Stops at the first refused line, because the settings checked below count only after a
        // successful parse.
        ASSERT_EQ(p.result, OptionsResult::Run) << line << p.error;
        EXPECT_EQ(p.options.width, c.width) << line;
        EXPECT_EQ(p.options.height, c.height) << line;
        EXPECT_EQ(p.options.fullscreen, c.fullscreen) << line;
        EXPECT_EQ(p.options.modeGiven, c.modeGiven) << line;
        EXPECT_EQ(p.options.log, c.log) << line;
        EXPECT_EQ(p.options.timedemo, c.timedemo) << line;
        // A missing path is compared as an empty string, since a std::string cannot be built from
        // null.
        EXPECT_EQ(std::string(p.options.capturePath ? p.options.capturePath : ""), std::string(c.capture ? c.capture : ""))
            << line;
        EXPECT_EQ(p.options.fps, c.fps) << line;
        EXPECT_EQ(p.options.stopAtMs, c.stopAt) << line;
    }
}

TEST(ShellOptions, HelpAndVersionWinOverTheRest)
{
    EXPECT_EQ(parse({"--help"}).result, OptionsResult::Help);
    EXPECT_EQ(parse({"--mode", "640x480", "--version"}).result, OptionsResult::Version);
}

TEST(ShellOptions, BadCommandLinesNameTheProblem)
{
    // errorPart is a fragment of the message, so the wording around it may change. The rows cover
    // both sides of the frame rate range, 0 and 1001, and numbers with a sign or trailing letters.
    struct Case {
        std::vector<std::string> words;
        const char* errorPart;
    } cases[] = {
        {{"--bogus"}, "unknown option '--bogus'"},
        {{"-m"}, "unknown option '-m'"},
        {{"640x480"}, "unknown option '640x480'"},
        {{"--mode"}, "--mode needs a value"},
        {{"--mode", "1280x1024"}, "unknown mode '1280x1024'"},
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
    };
    for (const Case& c : cases) {
        std::string line;
        for (const std::string& w : c.words)
            line += w + " ";
        Parsed p = parse(c.words);
        EXPECT_EQ(p.result, OptionsResult::Error) << line;
        EXPECT_NE(p.error.find(c.errorPart), std::string::npos) << line << "-> " << p.error;
        // The message must stay on one line.
        EXPECT_EQ(p.error.find('\n'), std::string::npos) << line;
    }
}

TEST(ShellOptions, VideoCaptureIsRecognisedByItsExtension)
{
    // The extension matches in either case but needs a name before it: ".mp4" alone is no video,
    // nor is a path that ends in a slash.
    struct {
        const char* path;
        bool video;
    } cases[] = {{"show.mp4", true}, {"show.MKV", true}, {"dir/x.mkv", true}, {"frames", false},
                 {"show.mp4/", false}, {".mp4", false}, {"show.avi", false}};
    for (const auto& c : cases)
        EXPECT_EQ(captureIsVideo(c.path), c.video) << c.path;
}
