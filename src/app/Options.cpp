/*
 * Turns argv into a checked Options value in two passes. The loop in parseOptions checks each
 * option by itself and stores its value, while flags and two "first seen" pointers record what can
 * only be judged once the whole line is known. The checks after the loop then refuse combinations
 * that contradict each other, so the order of options on the line does not matter to them. Last,
 * the picture size and the skipping of the setup dialog are settled, where a width of 0 means that
 * the dialog still has to ask. The small parsers above it write to their outputs only when the
 * whole text is accepted.
 */
#include "app/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

// main prints this on stdout for --help and on stderr below an error message. The ranges and
// defaults in it are typed by hand, so a changed bound or default in parseOptions has to be
// changed here too.
const char kUsage[] =
    "usage: ostravelle [--mode WxH] [--fullscreen | --windowed] [--log] [--data DIR]\n"
    "                  [--vsync on|off] [--start-at MS]\n"
    "                  [--capture PATH | --timedemo] [--fps N] [--stop-at MS] [--size WxH]\n"
    "                  [--seed N] [--crf N] [--preset NAME] [--help] [--version]\n"
    "  --mode WxH       640x480, 800x600 or 1024x768; skips the setup dialog\n"
    "  --fullscreen     full screen when the dialog is skipped (the default)\n"
    "  --windowed       a window when the dialog is skipped\n"
    "  --log            write LogFile.txt in the current directory\n"
    "  --data DIR       the folder that holds the show's files (default: data/ in\n"
    "                   the current folder, else the installed show)\n"
    "  --vsync on|off   wait for the display's refresh in the live show (default on)\n"
    "  --start-at MS    start at music time MS, in the state the show has there\n"
    "  --capture PATH   render offline: PATH.mp4 / PATH.mkv becomes a video with the\n"
    "                   soundtrack (needs ffmpeg), any other PATH a folder of\n"
    "                   frame_000000.tga, frame_000001.tga, ...\n"
    "  --timedemo       render the whole show offline as fast as possible and print\n"
    "                   frame-time figures, in all and per scene\n"
    "  --fps N          frame rate of the offline clock (default 60)\n"
    "  --stop-at MS     end the offline run once the music time exceeds MS\n"
    "  --size WxH       offline picture size, 64x64 up to 7680x4320\n"
    "  --seed N         offline: seed the noise with N, for identical runs\n"
    "  --crf N          video quality, 0 (lossless) to 51\n"
    "  --preset NAME    x264 preset of a video capture (ultrafast ... veryslow)\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

namespace {
// Takes a plain decimal number in low..high and leaves *value alone when it returns false. Null
// and empty text are refused.
bool parseLong(const char* text, long low, long high, long* value)
{
    if (!text || !*text)
        return false;
    // strtol reports overflow only through errno and does not reset it on success, so an older
    // error would make a good number look bad.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    // strtol itself skips leading blanks and takes a sign, hence the test of the first character:
    // " 5", "+5" and "-5" are refused. It also rules out text without digits, and the test of *end
    // refuses a tail, as in "60fps".
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high || (text[0] < '0' || text[0] > '9'))
        return false;
    *value = parsed;
    return true;
}

// "WxH" with both sides whole numbers inside the bounds.
bool parseSize(const char* text, int* width, int* height)
{
    // The split is at the first small x: "1920x1080" gives "1920" and "1080". In "640x480x2" the
    // second half is "480x2", which parseLong refuses for its tail, and "x480" fails on its empty
    // first half.
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    // parseLong wants the number to run up to the terminator, so the width is copied out of the
    // middle of the argument; the height already ends where the argument does.
    std::string w(text, static_cast<size_t>(x - text));
    long parsedWidth = 0;
    long parsedHeight = 0;
    if (!parseLong(w.c_str(), OPTIONS_MIN_SIZE, OPTIONS_MAX_WIDTH, &parsedWidth) ||
        !parseLong(x + 1, OPTIONS_MIN_SIZE, OPTIONS_MAX_HEIGHT, &parsedHeight))
        return false;
    *width = static_cast<int>(parsedWidth);
    *height = static_cast<int>(parsedHeight);
    return true;
}

// The comparison is exact, capitals included, so a misspelt preset ends the program at the command
// line and not after the rendering has been set up.
bool knownPreset(const char* name)
{
    static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                           "medium",    "slow",      "slower",   "veryslow"};
    for (const char* preset : kPresets)
        if (std::strcmp(name, preset) == 0)
            return true;
    return false;
}

// Matches the whole text against the three modes instead of parsing numbers, so "0640x480" or
// "640X480" is refused although the numbers would fit.
bool parseMode(const char* text, int* width, int* height)
{
    static const struct {
        const char* name;
        int width;
        int height;
    } kModes[] = {{"640x480", 640, 480}, {"800x600", 800, 600}, {"1024x768", 1024, 768}};
    for (const auto& mode : kModes) {
        if (std::strcmp(text, mode.name) == 0) {
            *width = mode.width;
            *height = mode.height;
            return true;
        }
    }
    return false;
}
}

// Looks at the last four characters only, in any case: "show.MP4" is a video, "show.mp4/" a
// folder. The length test comes first because it keeps path + length - 4 inside the string; a bare
// ".mp4" has length 4 and so counts as a folder.
bool captureIsVideo(const char* path)
{
    size_t length = std::strlen(path);
    return length > 4 && (strcasecmp(path + length - 4, ".mp4") == 0 || strcasecmp(path + length - 4, ".mkv") == 0);
}

// The path, folder and preset stored in `options` point into argv and are not copied, so argv has
// to outlive them. `error` needs room for at least one character, since it is emptied at the
// start. When an option is repeated, the last value wins.
OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize)
{
    *options = Options{0, 0, true, false, false, nullptr, false, 60, -1, 0, nullptr, true, false, 0, false, -1, nullptr};
    bool sawFullscreen = false;
    bool sawWindowed = false;
    bool sawMode = false;
    const char* offlineOnly = nullptr;  // the first option that needs an offline run
    const char* videoOnly = nullptr;    // the first option that needs a video capture
    error[0] = '\0';

    // Each option whose branch below reads `value` has to be listed here. One left out could reach
    // its branch with a null value, and its argument would be read as the next option.
    static const char* const kValued[] = {"--mode", "--capture", "--fps",  "--stop-at", "--data", "--vsync",
                                          "--seed", "--start-at", "--size", "--crf",     "--preset"};
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        // The next argument is taken as it stands, even if it looks like an option: "--data --log"
        // names a folder called "--log".
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takesValue = false;
        for (const char* valued : kValued)
            takesValue = takesValue || std::strcmp(arg, valued) == 0;
        if (takesValue && !value) {
            std::snprintf(error, errorSize, "option %s needs a value", arg);
            return OptionsResult::Error;
        }
        if (takesValue)
            ++i;
        // Help and version return at once, so what follows them is not checked: "--help --fps 0"
        // shows the help, but "--fps 0 --help" is an error.
        if (std::strcmp(arg, "--help") == 0) {
            return OptionsResult::Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            return OptionsResult::Version;
        } else if (std::strcmp(arg, "--mode") == 0) {
            if (!parseMode(value, &options->width, &options->height)) {
                std::snprintf(error, errorSize, "unknown mode '%s' (640x480, 800x600 or 1024x768)", value);
                return OptionsResult::Error;
            }
            sawMode = true;
            options->modeGiven = true;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            sawFullscreen = true;
        } else if (std::strcmp(arg, "--windowed") == 0) {
            sawWindowed = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            options->log = true;
        } else if (std::strcmp(arg, "--capture") == 0) {
            // An empty path would still be a non-null pointer and so switch to an offline run with
            // nowhere to write.
            if (!*value) {
                std::snprintf(error, errorSize, "option --capture needs a path");
                return OptionsResult::Error;
            }
            options->capturePath = value;
        } else if (std::strcmp(arg, "--timedemo") == 0) {
            options->timedemo = true;
        } else if (std::strcmp(arg, "--fps") == 0) {
            long fps = 0;
            if (!parseLong(value, 1, 1000, &fps)) {
                std::snprintf(error, errorSize, "bad frame rate '%s' (a whole number from 1 to 1000)", value);
                return OptionsResult::Error;
            }
            options->fps = static_cast<int>(fps);
            // Keeps the first such option, so that the message after the loop names the one that
            // comes first on the line.
            offlineOnly = offlineOnly ? offlineOnly : "--fps";
        } else if (std::strcmp(arg, "--stop-at") == 0 || std::strcmp(arg, "--start-at") == 0) {
            long ms = 0;
            // The upper bound is the largest 32-bit int, because the replay holds the start time
            // and the virtual clock in ints.
            if (!parseLong(value, 0, 2147483647L, &ms)) {
                std::snprintf(error, errorSize, "bad time '%s' (milliseconds, a whole number from 0)", value);
                return OptionsResult::Error;
            }
            // Only --stop-at is tied to an offline run; the live show can begin at a later time
            // too.
            if (std::strcmp(arg, "--stop-at") == 0) {
                options->stopAtMs = ms;
                offlineOnly = offlineOnly ? offlineOnly : "--stop-at";
            } else {
                options->startAtMs = ms;
            }
        } else if (std::strcmp(arg, "--data") == 0) {
            if (!*value) {
                std::snprintf(error, errorSize, "option --data needs a folder");
                return OptionsResult::Error;
            }
            options->dataDir = value;
        } else if (std::strcmp(arg, "--vsync") == 0) {
            if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0) {
                std::snprintf(error, errorSize, "bad vsync '%s' (on or off)", value);
                return OptionsResult::Error;
            }
            options->vsync = std::strcmp(value, "on") == 0;
        } else if (std::strcmp(arg, "--seed") == 0) {
            long seed = 0;
            if (!parseLong(value, 0, 4294967295L, &seed)) {
                std::snprintf(error, errorSize, "bad seed '%s' (a whole number from 0 to 4294967295)", value);
                return OptionsResult::Error;
            }
            options->seedGiven = true;
            options->seed = static_cast<uint32_t>(seed);
            offlineOnly = offlineOnly ? offlineOnly : "--seed";
        } else if (std::strcmp(arg, "--size") == 0) {
            if (!parseSize(value, &options->width, &options->height)) {
                std::snprintf(error, errorSize, "bad size '%s' (WxH, 64..7680 by 64..4320)", value);
                return OptionsResult::Error;
            }
            options->sizeGiven = true;
            offlineOnly = offlineOnly ? offlineOnly : "--size";
        } else if (std::strcmp(arg, "--crf") == 0) {
            long crf = 0;
            if (!parseLong(value, 0, 51, &crf)) {
                std::snprintf(error, errorSize, "bad crf '%s' (a whole number from 0 to 51)", value);
                return OptionsResult::Error;
            }
            options->crf = static_cast<int>(crf);
            videoOnly = videoOnly ? videoOnly : "--crf";
        } else if (std::strcmp(arg, "--preset") == 0) {
            if (!knownPreset(value)) {
                std::snprintf(error, errorSize, "unknown preset '%s' (ultrafast, superfast, veryfast, faster, "
                                                "fast, medium, slow, slower or veryslow)", value);
                return OptionsResult::Error;
            }
            options->preset = value;
            videoOnly = videoOnly ? videoOnly : "--preset";
        } else {
            std::snprintf(error, errorSize, "unknown option '%s'", arg);
            return OptionsResult::Error;
        }
    }

    // From here on the whole line has been read. These checks compare options with each other and
    // would depend on their order inside the loop.
    if (sawFullscreen && sawWindowed) {
        std::snprintf(error, errorSize, "--fullscreen and --windowed exclude each other");
        return OptionsResult::Error;
    }
    if (options->capturePath && options->timedemo) {
        std::snprintf(error, errorSize, "--capture and --timedemo exclude each other");
        return OptionsResult::Error;
    }
    // Both options write the same width and height, so without this check the later one would
    // silently win.
    if (sawMode && options->sizeGiven) {
        std::snprintf(error, errorSize, "--mode and --size exclude each other");
        return OptionsResult::Error;
    }
    bool offline = options->capturePath || options->timedemo;
    if (offlineOnly && !offline) {
        std::snprintf(error, errorSize, "%s needs --capture or --timedemo", offlineOnly);
        return OptionsResult::Error;
    }
    // The null test has to come first, as captureIsVideo measures the string. A folder of TGA
    // frames fails here as well, because it has no use for encoder settings.
    if (videoOnly && !(options->capturePath && captureIsVideo(options->capturePath))) {
        std::snprintf(error, errorSize, "%s needs --capture with a .mp4 or .mkv file", videoOnly);
        return OptionsResult::Error;
    }
    // A stop time of -1 means none was given and skips the test. With --start-at 5000, a stop at
    // 4000 is refused and one at 5000 is accepted.
    if (options->stopAtMs >= 0 && options->stopAtMs < options->startAtMs) {
        std::snprintf(error, errorSize, "--stop-at %ld comes before --start-at %ld", options->stopAtMs,
                      options->startAtMs);
        return OptionsResult::Error;
    }
    // An offline run counts as a given mode even without --mode, so the dialog does not open in
    // the middle of a capture.
    if (sawFullscreen || sawWindowed || offline)
        options->modeGiven = true;
    options->fullscreen = !sawWindowed;
    // Without --mode the dialog's default size applies.
    if (options->width == 0) {
        options->width = 1024;
        options->height = 768;
    }
    // Takes back the default size set just above: with no option that skips the dialog, the width
    // has to be 0 again so that the dialog is asked.
    if (!options->modeGiven) {
        options->width = 0;
        options->height = 0;
    }
    return OptionsResult::Run;
}
