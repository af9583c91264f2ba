// SPDX-License-Identifier: MIT
#include "shell/Options.h"

#include "capture/OfflineRender.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <strings.h>

const char kUsage[] =
    "usage: ostravelle [--mode WxH | --mode desktop] [--fullscreen | --windowed]\n"
    "                  [--vsync on|off] [--start-at MS] [--audio-offset MS]\n"
    "                  [--log] [--data DIR]\n"
    "       ostravelle (--capture PATH | --timedemo [--chart FILE])\n"
    "                  [--mode WxH | --size WxH]\n"
    "                  [--fps N] [--start-at MS] [--stop-at MS] [--seed N]\n"
    "                  [--crf N] [--preset NAME] [--log] [--data DIR]\n"
    "       ostravelle --capture PATH --seed N --segments N\n"
    "                  (--segment I | --plan | --join) [the capture's options]\n"
    "       ostravelle --help | --version\n"
    "  --mode WxH       640x480, 800x600 or 1024x768 (full screen or a window), or\n"
    "                   any size from 64x64 to 7680x4320 with --windowed; skips\n"
    "                   the setup dialog\n"
    "  --mode desktop   full screen at the display's own size, no mode change\n"
    "  --fullscreen     full screen when the dialog is skipped (the default)\n"
    "  --windowed       a window when the dialog is skipped\n"
    "  --vsync on|off   wait for the display's refresh in the live show (default on)\n"
    "  --start-at MS    start at music time MS, in the state the show has there\n"
    "                   (default 0)\n"
    "  --audio-offset MS  live show: the picture follows the music shifted by MS,\n"
    "                   -500 to 500 (positive: the picture later)\n"
    "  --log            write LogFile.txt in the current directory (default off)\n"
    "  --data DIR       the folder that holds the show's files (default: data/ in\n"
    "                   the current folder, else the installed show)\n"
    "  --capture PATH   render offline: PATH.mp4 / PATH.mkv becomes a video with the\n"
    "                   soundtrack (needs ffmpeg), any other PATH a folder of\n"
    "                   frame_000000.tga, frame_000001.tga, ... (uncompressed:\n"
    "                   W x H x 3 bytes a frame, 55 MB a second at 640x480 and\n"
    "                   60 fps, 33 GB for the whole show at 1024x768)\n"
    "  --timedemo       render the whole show offline as fast as possible and print\n"
    "                   frame-time figures, in all and per scene\n"
    "  --chart FILE     with --timedemo: also draw the frame times over the show,\n"
    "                   the scenes as bands, into FILE (SVG)\n"
    "  --size WxH       offline picture size, 64x64 up to 7680x4320 (default\n"
    "                   1024x768)\n"
    "  --fps N          frame rate of the offline clock, 1 to 1000 (default 60)\n"
    "  --stop-at MS     end the offline run once the music time exceeds MS\n"
    "                   (default: the show's end)\n"
    "  --seed N         offline: seed the noise with N, 0 to 4294967295, for\n"
    "                   identical runs (default: from the time of day)\n"
    "  --crf N          video quality: x264's quantizer for every picture, 0\n"
    "                   (lossless) to 51 (default 22)\n"
    "  --preset NAME    x264 preset of a video capture, ultrafast ... veryslow\n"
    "                   (default ultrafast)\n"
    "  --segments N     split capture: cut the capture into N segments (a video on\n"
    "                   its keyframes, every 2 s); their pieces go to PATH.pieces\n"
    "  --segment I      render segment I (0 to N-1) into its piece; a piece that\n"
    "                   is already there is kept\n"
    "  --plan           print the segments and whether each piece is there\n"
    "  --join           check every piece and join them into PATH, as one run\n"
    "                   would have made it; then remove PATH.pieces\n"
    "  --help           show this text\n"
    "  --version        show the version\n"
    "Keys during the show: Escape ends it, S saves a screenshot, Space pauses and\n"
    "resumes, Left and Right seek 10 s, Home goes back to the start; while paused\n"
    "'.' and ',' step one frame (1/60 s) forward and back. The mouse: moving it\n"
    "shows the position bar for 2 s; a click on the bar seeks there, dragging\n"
    "along it the picture follows the pointer. SIGUSR1 toggles full screen,\n"
    "starting the show again (from --start-at when given); desktop full screen\n"
    "toggles with a 1024x768 window.\n";

namespace {
bool parseLong(const char* text, long low, long high, long* value)
{
    if (!text || !*text)
        return false;
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(text, &end, 10);
    if (errno != 0 || *end != '\0' || parsed < low || parsed > high || (text[0] < '0' || text[0] > '9'))
        return false;
    *value = parsed;
    return true;
}

// "WxH" with both sides whole numbers inside the bounds.
bool parseSize(const char* text, int* width, int* height)
{
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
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

bool knownPreset(const char* name)
{
    static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                           "medium",    "slow",      "slower",   "veryslow"};
    for (const char* preset : kPresets)
        if (std::strcmp(name, preset) == 0)
            return true;
    return false;
}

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

// What the parse has seen so far, for the checks of combinations at the end.
struct ParseState {
    Options* options;
    char* error;
    size_t errorSize;
    bool sawFullscreen;
    bool sawWindowed;
    bool sawMode;
    bool classicMode;         // --mode named one of the three full-screen modes
    bool sawAudioOffset;
    const char* offlineOnly;  // the first option that needs an offline run
    const char* videoOnly;    // the first option that needs a video capture
};

bool fail(ParseState* state, const char* format, const char* value = nullptr)
{
    std::snprintf(state->error, state->errorSize, format, value);
    return false;
}

void firstOf(const char** first, const char* option)
{
    if (!*first)
        *first = option;
}

bool takesValue(const char* arg)
{
    static const char* const kValued[] = {"--mode", "--capture", "--fps",  "--stop-at", "--data",        "--vsync",
                                          "--seed", "--start-at", "--size", "--crf",    "--preset", "--audio-offset",
                                          "--segments", "--segment", "--chart"};
    for (const char* valued : kValued)
        if (std::strcmp(arg, valued) == 0)
            return true;
    return false;
}

// The options of every run: the window, the log, the data folder, the start.
// True when `arg` was one of them (handled is then set); false on an error.
bool parseShowOption(ParseState* state, const char* arg, const char* value, bool* handled)
{
    Options* options = state->options;
    *handled = true;
    if (std::strcmp(arg, "--mode") == 0) {
        if (std::strcmp(value, "desktop") == 0) {
            options->desktop = true;
            options->width = 0;
            options->height = 0;
        } else if (parseMode(value, &options->width, &options->height)) {
            state->classicMode = true;
        } else if (!parseSize(value, &options->width, &options->height)) {
            return fail(state, "unknown mode '%s' (640x480, 800x600, 1024x768, desktop, or WxH "
                               "from 64x64 to 7680x4320 with --windowed)", value);
        }
        state->sawMode = true;
        options->modeGiven = true;
    } else if (std::strcmp(arg, "--audio-offset") == 0) {
        long ms = 0;
        const bool negative = value[0] == '-';
        if (!parseLong(negative ? value + 1 : value, 0, OPTIONS_MAX_AUDIO_OFFSET_MS, &ms))
            return fail(state, "bad audio offset '%s' (milliseconds, -500 to 500)", value);
        options->audioOffsetMs = static_cast<int>(negative ? -ms : ms);
        state->sawAudioOffset = true;
    } else if (std::strcmp(arg, "--fullscreen") == 0) {
        state->sawFullscreen = true;
    } else if (std::strcmp(arg, "--windowed") == 0) {
        state->sawWindowed = true;
    } else if (std::strcmp(arg, "--log") == 0) {
        options->log = true;
    } else if (std::strcmp(arg, "--start-at") == 0) {
        long ms = 0;
        if (!parseLong(value, 0, 2147483647L, &ms))
            return fail(state, "bad time '%s' (milliseconds, a whole number from 0)", value);
        options->startAtMs = ms;
    } else if (std::strcmp(arg, "--data") == 0) {
        if (!*value)
            return fail(state, "option --data needs a folder");
        options->dataDir = value;
    } else if (std::strcmp(arg, "--vsync") == 0) {
        if (std::strcmp(value, "on") != 0 && std::strcmp(value, "off") != 0)
            return fail(state, "bad vsync '%s' (on or off)", value);
        options->vsync = std::strcmp(value, "on") == 0;
    } else {
        *handled = false;
    }
    return true;
}

// The options of offline runs and video captures.
bool parseOfflineOption(ParseState* state, const char* arg, const char* value, bool* handled)
{
    Options* options = state->options;
    *handled = true;
    long number = 0;
    if (std::strcmp(arg, "--capture") == 0) {
        if (!*value)
            return fail(state, "option --capture needs a path");
        options->capturePath = value;
    } else if (std::strcmp(arg, "--timedemo") == 0) {
        options->timedemo = true;
    } else if (std::strcmp(arg, "--chart") == 0) {
        if (!*value)
            return fail(state, "option --chart needs a file");
        options->chartPath = value;
    } else if (std::strcmp(arg, "--fps") == 0) {
        if (!parseLong(value, 1, 1000, &number))
            return fail(state, "bad frame rate '%s' (a whole number from 1 to 1000)", value);
        options->fps = static_cast<int>(number);
        firstOf(&state->offlineOnly, "--fps");
    } else if (std::strcmp(arg, "--stop-at") == 0) {
        if (!parseLong(value, 0, 2147483647L, &number))
            return fail(state, "bad time '%s' (milliseconds, a whole number from 0)", value);
        options->stopAtMs = number;
        firstOf(&state->offlineOnly, "--stop-at");
    } else if (std::strcmp(arg, "--seed") == 0) {
        if (!parseLong(value, 0, 4294967295L, &number))
            return fail(state, "bad seed '%s' (a whole number from 0 to 4294967295)", value);
        options->seedGiven = true;
        options->seed = static_cast<uint32_t>(number);
        firstOf(&state->offlineOnly, "--seed");
    } else if (std::strcmp(arg, "--size") == 0) {
        if (!parseSize(value, &options->width, &options->height))
            return fail(state, "bad size '%s' (WxH, 64..7680 by 64..4320)", value);
        options->sizeGiven = true;
        firstOf(&state->offlineOnly, "--size");
    } else if (std::strcmp(arg, "--crf") == 0) {
        if (!parseLong(value, 0, 51, &number))
            return fail(state, "bad crf '%s' (a whole number from 0 to 51)", value);
        options->crf = static_cast<int>(number);
        firstOf(&state->videoOnly, "--crf");
    } else if (std::strcmp(arg, "--preset") == 0) {
        if (!knownPreset(value))
            return fail(state, "unknown preset '%s' (ultrafast, superfast, veryfast, faster, "
                               "fast, medium, slow, slower or veryslow)", value);
        options->preset = value;
        firstOf(&state->videoOnly, "--preset");
    } else if (std::strcmp(arg, "--segments") == 0) {
        if (!parseLong(value, 1, OPTIONS_MAX_SEGMENTS, &number))
            return fail(state, "bad segment count '%s' (a whole number from 1 to 10000)", value);
        options->segments = static_cast<int>(number);
    } else if (std::strcmp(arg, "--segment") == 0) {
        if (!parseLong(value, 0, OPTIONS_MAX_SEGMENTS - 1, &number))
            return fail(state, "bad segment '%s' (a whole number from 0)", value);
        options->segment = static_cast<int>(number);
    } else if (std::strcmp(arg, "--plan") == 0) {
        options->plan = true;
    } else if (std::strcmp(arg, "--join") == 0) {
        options->join = true;
    } else {
        *handled = false;
    }
    return true;
}

// The options of a split capture.
bool checkSplit(ParseState* state)
{
    Options* options = state->options;
    const int actions = (options->segment >= 0) + options->plan + options->join;
    if (options->segments == 0) {
        if (actions > 0)
            return fail(state, "%s needs --segments N", options->segment >= 0 ? "--segment"
                                                         : options->plan       ? "--plan"
                                                                               : "--join");
        return true;
    }
    if (!options->capturePath)
        return fail(state, "--segments needs --capture PATH");
    if (actions != 1)
        return fail(state, "--segments needs one of --segment I, --plan and --join");
    if (options->segment >= options->segments) {
        std::snprintf(state->error, state->errorSize, "--segment %d is not one of 0 to %d", options->segment,
                      options->segments - 1);
        return false;
    }
    // Every piece must draw the same noise, or they would not fit together.
    if (!options->seedGiven)
        return fail(state, "--segments needs --seed N: every piece must draw the same noise");
    return true;
}

// Options that exclude or need each other.
bool checkCombinations(ParseState* state)
{
    Options* options = state->options;
    if (state->sawFullscreen && state->sawWindowed)
        return fail(state, "--fullscreen and --windowed exclude each other");
    if (options->capturePath && options->timedemo)
        return fail(state, "--capture and --timedemo exclude each other");
    if (state->sawMode && options->sizeGiven)
        return fail(state, "--mode and --size exclude each other");
    bool offline = options->capturePath || options->timedemo;
    if (options->desktop && offline)
        return fail(state, "--mode desktop is for the live show; --size WxH sets an offline picture size");
    if (options->desktop && state->sawWindowed)
        return fail(state, "--mode desktop is full screen; --windowed takes a size such as --mode 1280x720");
    if (state->sawMode && !options->desktop && !state->classicMode && !offline && !state->sawWindowed)
        return fail(state, "full screen comes in 640x480, 800x600 and 1024x768 only; --mode desktop fills "
                           "the screen at its own size, --windowed takes any size");
    if (state->sawAudioOffset && offline)
        return fail(state, "--audio-offset is for the live show");
    if (options->chartPath && !options->timedemo)
        return fail(state, "--chart needs --timedemo");
    if (state->offlineOnly && !offline)
        return fail(state, "%s needs --capture or --timedemo", state->offlineOnly);
    if (state->videoOnly && !(options->capturePath && captureIsVideo(options->capturePath)))
        return fail(state, "%s needs --capture with a .mp4 or .mkv file", state->videoOnly);
    if (!checkSplit(state))
        return false;
    if (options->stopAtMs >= 0 && options->stopAtMs < options->startAtMs) {
        std::snprintf(state->error, state->errorSize, "--stop-at %ld comes before --start-at %ld",
                      options->stopAtMs, options->startAtMs);
        return false;
    }
    return true;
}

// Whether the dialog is skipped, and the size when it is.
void resolveMode(const ParseState& state, Options* options)
{
    bool offline = options->capturePath || options->timedemo;
    if (state.sawFullscreen || state.sawWindowed || offline)
        options->modeGiven = true;
    options->fullscreen = !state.sawWindowed;
    // Without --mode the dialog's default size applies.
    if (options->width == 0) {
        options->width = 1024;
        options->height = 768;
    }
    if (!options->modeGiven) {
        options->width = 0;
        options->height = 0;
    }
}
} // namespace

OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize)
{
    *options = Options{0, 0, true, false, false, nullptr, false, 60, -1, 0, nullptr, true, false, 0, false, -1, nullptr,
                       false, 0, 0, -1, false, false, nullptr};
    ParseState state = {options, error, errorSize, false, false, false, false, false, nullptr, nullptr};
    error[0] = '\0';

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        if (takesValue(arg)) {
            if (!value) {
                std::snprintf(error, errorSize, "option %s needs a value", arg);
                return OptionsResult::Error;
            }
            ++i;
        }
        if (std::strcmp(arg, "--help") == 0)
            return OptionsResult::Help;
        if (std::strcmp(arg, "--version") == 0)
            return OptionsResult::Version;
        bool handled = false;
        if (!parseShowOption(&state, arg, value, &handled))
            return OptionsResult::Error;
        if (!handled && !parseOfflineOption(&state, arg, value, &handled))
            return OptionsResult::Error;
        if (!handled) {
            std::snprintf(error, errorSize, "unknown option '%s'", arg);
            return OptionsResult::Error;
        }
    }
    if (!checkCombinations(&state))
        return OptionsResult::Error;
    resolveMode(state, options);
    return OptionsResult::Run;
}
