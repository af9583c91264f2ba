// SPDX-License-Identifier: MIT
#include "shell/Options.h"

#include "capture/OfflineRender.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

namespace {
// Turns the show's command line into an Options record and builds its help text. parseOptions
// sends the words through kOptionRows, whose setters check one value at a time and store it in
// Options, while ParseState notes what the later checks need besides. checkCombinations compares
// options only after the whole line is read, so an option may come before the one it depends on.
// resolveMode then settles the window mode and default size. The first error ends the parse and
// leaves its message in the caller's buffer.
const char kSynopsis[] =
    "usage: ostravelle [--mode WxH | --mode desktop] [--fullscreen | --windowed]\n"
    "                  [--vsync on|off] [--start-at MS] [--audio-offset MS]\n"
    "                  [--log] [--data DIR]\n"
    "       ostravelle (--capture PATH | --timedemo [--chart FILE])\n"
    "                  [--mode WxH | --size WxH]\n"
    "                  [--fps N] [--start-at MS] [--stop-at MS] [--seed N]\n"
    "                  [--crf N] [--preset NAME] [--log] [--data DIR]\n"
    "       ostravelle --capture PATH --seed N --segments N\n"
    "                  (--segment I | --plan | --join) [the capture's options]\n"
    "       ostravelle --help | --version\n";

const char kKeys[] =
    "Keys during the show: Escape ends it, S saves a screenshot, Space pauses and\n"
    "resumes, Left and Right seek 10 s, Home goes back to the start; while paused\n"
    "'.' and ',' step one frame (1/60 s) forward and back. The mouse: moving it\n"
    "shows the position bar for 2 s; a click on the bar seeks there, dragging\n"
    "along it the picture follows the pointer. SIGUSR1 toggles full screen,\n"
    "starting the show again (from --start-at when given); desktop full screen\n"
    "toggles with a 1024x768 window.\n";

// The width of the option column of --help.
const int HELP_COLUMN = 17;

// A whole number from low to high, written in decimal digits; a minus sign
// only where the range holds negative numbers, so that "-0" is no time.
bool parseLong(const char* text, long low, long high, long* value)
{
    const bool negative = low < 0 && text[0] == '-';
    const char* digits = negative ? text + 1 : text;
    // strtol would skip leading blanks and take a sign of its own, so the first character must
    // already be a digit: "", " 5", "+5" and "--5" all stop here.
    if (*digits < '0' || *digits > '9')
        return false;
    // strtol reports an overflow through errno but does not clear it on success, so an old error
    // left there would reject a good number.
    errno = 0;
    char* end = nullptr;
    long parsed = std::strtol(digits, &end, 10);
    // Anything left after the digits fails the whole text: "60fps" is not read as 60.
    if (errno != 0 || *end != '\0')
        return false;
    // The digits were read without their sign, so parsed is not negative here and negating it
    // cannot overflow.
    if (negative)
        parsed = -parsed;
    if (parsed < low || parsed > high)
        return false;
    *value = parsed;
    return true;
}

// "WxH" with both sides whole numbers inside the bounds.
bool parseSize(const char* text, int* width, int* height)
{
    // The first 'x' splits the text; a second one stays in the height, where parseLong rejects it,
    // so "640x480x2" is no size.
    const char* x = std::strchr(text, 'x');
    if (!x)
        return false;
    // parseLong wants the text to end after the digits, so the width needs a copy that stops
    // before the 'x'.
    std::string w(text, static_cast<size_t>(x - text));
    long parsedWidth = 0;
    long parsedHeight = 0;
    // Both sides go into locals first: when the height is bad, the caller's width keeps its old
    // value too. setMode and setSize pass fields of Options directly and rely on that.
    if (!parseLong(w.c_str(), OPTIONS_MIN_SIZE, OPTIONS_MAX_WIDTH, &parsedWidth) ||
        !parseLong(x + 1, OPTIONS_MIN_SIZE, OPTIONS_MAX_HEIGHT, &parsedHeight))
        return false;
    *width = static_cast<int>(parsedWidth);
    *height = static_cast<int>(parsedHeight);
    return true;
}

// Matches the whole name, case included: "Fast" and "veryfas" are unknown.
bool knownPreset(const char* name)
{
    static const char* const kPresets[] = {"ultrafast", "superfast", "veryfast", "faster", "fast",
                                           "medium",    "slow",      "slower",   "veryslow"};
    for (const char* preset : kPresets)
        if (std::strcmp(name, preset) == 0)
            return true;
    return false;
}

// Matches the exact spelling of a full-screen mode and leaves width and height alone otherwise, so
// that setMode can go on to parseSize with the same fields. "0800x600" is no match here, though
// parseSize reads it as 800 by 600.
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
    Options* options = nullptr;
    OptionError error = {nullptr, 0};
    // Full screen is the default, so the resulting value could not show that both --fullscreen and
    // --windowed were given; each needs its own flag.
    bool sawFullscreen = false;
    bool sawWindowed = false;
    bool sawMode = false;
    bool classicMode = false;         // --mode named one of the three full-screen modes
    // An offset of 0 is a legal value, so the number cannot show whether the option was on the
    // line.
    bool sawAudioOffset = false;
    const char* offlineOnly = nullptr;  // the first option that needs an offline run
    const char* videoOnly = nullptr;    // the first option that needs a video capture
};

// The switch rows return it through the comma operator: "return field = true, RUN" stores the flag
// first and then yields RUN.
const OptionsResult RUN = OptionsResult::Run;

// Lets a check write its message and return false in one statement. The format takes at most one
// %s; messages with numbers are written with snprintf instead.
bool fail(ParseState* state, const char* format, const char* value = nullptr)
{
    optionError(state->error, format, value);
    return false;
}

// Keeps the earliest option of its kind for the error message: with "--fps 30 --seed 1" and no
// offline run, the message names --fps. The pointer stays valid because the parser passes the
// row's own name, not a temporary.
void firstOf(const char** first, const char* option)
{
    if (!*first)
        *first = option;
}

// A number option: `text` from low to high into `field`, else the error line
// `bad` about it. The range check makes the conversion to the field exact.
template <class T>
OptionsResult setNumber(ParseState* state, const char* text, long low, long high, const char* bad, T* field)
{
    long number = 0;
    // A malformed number and one out of range fail alike, so the message in `bad` has to state the
    // range. The field is unchanged on failure.
    if (!parseLong(text, low, high, &number))
        return optionError(state->error, bad, text);
    *field = static_cast<T>(number);
    return RUN;
}

// Tries the spellings from the narrowest to the widest: "desktop", then the three full-screen
// modes, then any size in bounds. The order matters, because parseSize would accept "800x600" as
// well and classicMode would stay false, which makes checkCombinations refuse it as a live
// full-screen mode.
OptionsResult setMode(ParseState* state, const char*, const char* value)
{
    Options* options = state->options;
    if (std::strcmp(value, "desktop") == 0) {
        options->desktop = true;
        // Zero stands for "no size chosen"; resolveMode later replaces it with 1024x768 and leaves
        // the desktop flag set.
        options->width = 0;
        options->height = 0;
    } else if (parseMode(value, &options->width, &options->height)) {
        state->classicMode = true;
    } else if (!parseSize(value, &options->width, &options->height)) {
        return optionError(state->error, "unknown mode '%s' (640x480, 800x600, 1024x768, desktop, or WxH "
                                         "from 64x64 to 7680x4320 with --windowed)", value);
    }
    state->sawMode = true;
    options->modeGiven = true;
    return RUN;
}

// Stores the size at once, but marks the option as offline-only: whether the run is offline is not
// known until the whole line is read. sizeGiven lets checkCombinations refuse it next to --mode.
OptionsResult setSize(ParseState* state, const char* option, const char* value)
{
    if (!parseSize(value, &state->options->width, &state->options->height))
        return optionError(state->error, "bad size '%s' (WxH, 64..7680 by 64..4320)", value);
    state->options->sizeGiven = true;
    firstOf(&state->offlineOnly, option);
    return RUN;
}

OptionsResult setSeed(ParseState* state, const char* option, const char* value)
{
    if (setNumber(state, value, 0, 4294967295L, "bad seed '%s' (a whole number from 0 to 4294967295)",
                  &state->options->seed) != RUN)
        return OptionsResult::Error;
    // 0 is a valid seed, so a separate flag records that one was given; checkSplit asks for the
    // flag and not for a nonzero number.
    state->options->seedGiven = true;
    firstOf(&state->offlineOnly, option);
    return RUN;
}

OptionsResult setPreset(ParseState* state, const char* option, const char* value)
{
    if (!knownPreset(value))
        return optionError(state->error, "unknown preset '%s' (ultrafast, superfast, veryfast, faster, "
                                         "fast, medium, slow, slower or veryslow)", value);
    // Keeps a pointer into the command line's own text, so argv must outlive the options. The
    // --data, --capture and --chart rows do the same.
    state->options->preset = value;
    firstOf(&state->videoOnly, option);
    return RUN;
}

// Every option once, in the order of --help: its value, its help text, and
// what it sets with the range and error line of its value. The checks of
// combinations come after the whole line is read (checkCombinations).
const OptionRow<ParseState> kOptionRows[] = {
    {"--mode", "WxH",
     "640x480, 800x600 or 1024x768 (full screen or a window), or\n"
     "any size from 64x64 to 7680x4320 with --windowed; skips\n"
     "the setup dialog",
     setMode},
    {"--mode", "desktop", "full screen at the display's own size, no mode change", nullptr},
    {"--fullscreen", nullptr, "full screen when the dialog is skipped (the default)",
     [](ParseState* s, const char*, const char*) { return s->sawFullscreen = true, RUN; }},
    {"--windowed", nullptr, "a window when the dialog is skipped",
     [](ParseState* s, const char*, const char*) { return s->sawWindowed = true, RUN; }},
    {"--vsync", "on|off", "wait for the display's refresh in the live show (default on)",
     [](ParseState* s, const char*, const char* v) {
         if (std::strcmp(v, "on") != 0 && std::strcmp(v, "off") != 0)
             return optionError(s->error, "bad vsync '%s' (on or off)", v);
         // The test above has left only "on" and "off", so anything but "on" is "off" here.
         s->options->vsync = std::strcmp(v, "on") == 0;
         return RUN;
     }},
    {"--start-at", "MS",
     "start at music time MS, in the state the show has there\n"
     "(default 0)",
     [](ParseState* s, const char*, const char* v) {
         // The upper bound is the largest int, which keeps setNumber's cast into startAtMs exact.
         return setNumber(s, v, 0, std::numeric_limits<int>::max(),
                          "bad time '%s' (milliseconds, a whole number from 0)", &s->options->startAtMs);
     }},
    {"--audio-offset", "MS",
     "live show: the picture follows the music shifted by MS,\n"
     "-500 to 500 (positive: the picture later)",
     [](ParseState* s, const char*, const char* v) {
         s->sawAudioOffset = true;
         return setNumber(s, v, -OPTIONS_MAX_AUDIO_OFFSET_MS, OPTIONS_MAX_AUDIO_OFFSET_MS,
                          "bad audio offset '%s' (milliseconds, -500 to 500)", &s->options->audioOffsetMs);
     }},
    {"--log", nullptr, "write LogFile.txt in the current directory (default off)",
     [](ParseState* s, const char*, const char*) { return s->options->log = true, RUN; }},
    {"--data", "DIR",
     "the folder that holds the show's files (default: data/ in\n"
     "the current folder, else the installed show)",
     [](ParseState* s, const char*, const char* v) {
         // The parser catches a missing value, but an empty argument such as --data "" still
         // arrives here as a value.
         if (!*v)
             return optionError(s->error, "option --data needs a folder");
         s->options->dataDir = v;
         return RUN;
     }},
    {"--capture", "PATH",
     "render offline: PATH.mp4 / PATH.mkv becomes a video with the\n"
     "soundtrack (needs ffmpeg), any other PATH a folder of\n"
     "frame_000000.tga, frame_000001.tga, ... (uncompressed:\n"
     "W x H x 3 bytes a frame, 55 MB a second at 640x480 and\n"
     "60 fps, 33 GB for the whole show at 1024x768)",
     [](ParseState* s, const char*, const char* v) {
         if (!*v)
             return optionError(s->error, "option --capture needs a path");
         s->options->capturePath = v;
         return RUN;
     }},
    {"--timedemo", nullptr,
     "render the whole show offline as fast as possible and print\n"
     "frame-time figures, in all and per scene",
     [](ParseState* s, const char*, const char*) { return s->options->timedemo = true, RUN; }},
    {"--chart", "FILE",
     "with --timedemo: also draw the frame times over the show,\n"
     "the scenes as bands, into FILE (SVG)",
     [](ParseState* s, const char*, const char* v) {
         if (!*v)
             return optionError(s->error, "option --chart needs a file");
         s->options->chartPath = v;
         return RUN;
     }},
    {"--size", "WxH",
     "offline picture size, 64x64 up to 7680x4320 (default\n"
     "1024x768)",
     setSize},
    {"--fps", "N", "frame rate of the offline clock, 1 to 1000 (default 60)",
     [](ParseState* s, const char* option, const char* v) {
         // The mark is set before the number is checked; that does no harm, since a bad number
         // ends the parse before the marks are looked at.
         firstOf(&s->offlineOnly, option);
         return setNumber(s, v, 1, 1000, "bad frame rate '%s' (a whole number from 1 to 1000)", &s->options->fps);
     }},
    {"--stop-at", "MS",
     "end the offline run once the music time exceeds MS\n"
     "(default: the show's end)",
     [](ParseState* s, const char* option, const char* v) {
         firstOf(&s->offlineOnly, option);
         // 0 is a real stop time; checkCombinations takes a negative stopAtMs as no stop time to
         // compare.
         return setNumber(s, v, 0, std::numeric_limits<int>::max(),
                          "bad time '%s' (milliseconds, a whole number from 0)", &s->options->stopAtMs);
     }},
    {"--seed", "N",
     "offline: seed the noise with N, 0 to 4294967295, for\n"
     "identical runs (default: from the time of day)",
     setSeed},
    {"--crf", "N",
     "video quality: x264's quantizer for every picture, 0\n"
     "(lossless) to 51 (default 22)",
     [](ParseState* s, const char* option, const char* v) {
         firstOf(&s->videoOnly, option);
         return setNumber(s, v, 0, 51, "bad crf '%s' (a whole number from 0 to 51)", &s->options->crf);
     }},
    {"--preset", "NAME",
     "x264 preset of a video capture, ultrafast ... veryslow\n"
     "(default ultrafast)",
     setPreset},
    {"--segments", "N",
     "split capture: cut the capture into N segments (a video on\n"
     "its keyframes, every 2 s); their pieces go to PATH.pieces",
     [](ParseState* s, const char*, const char* v) {
         // The range starts at 1 because checkSplit reads a count of 0 as no split capture.
         return setNumber(s, v, 1, OPTIONS_MAX_SEGMENTS, "bad segment count '%s' (a whole number from 1 to 10000)",
                          &s->options->segments);
     }},
    {"--segment", "I",
     "render segment I (0 to N-1) into its piece; a piece that\n"
     "is already there is kept",
     [](ParseState* s, const char*, const char* v) {
         // Only the fixed upper limit can be checked here, because --segments may still follow on
         // the line; checkSplit compares the index with the actual count.
         return setNumber(s, v, 0, OPTIONS_MAX_SEGMENTS - 1, "bad segment '%s' (a whole number from 0)",
                          &s->options->segment);
     }},
    {"--plan", nullptr, "print the segments and whether each piece is there",
     [](ParseState* s, const char*, const char*) { return s->options->plan = true, RUN; }},
    {"--join", nullptr,
     "check every piece and join them into PATH, as one run\n"
     "would have made it; then remove PATH.pieces",
     [](ParseState* s, const char*, const char*) { return s->options->join = true, RUN; }},
    {"--help", nullptr, "show this text", [](ParseState*, const char*, const char*) { return OptionsResult::Help; }},
    {"--version", nullptr, "show the version",
     [](ParseState*, const char*, const char*) { return OptionsResult::Version; }},
};

// The options of a split capture.
bool checkSplit(ParseState* state)
{
    Options* options = state->options;
    // Counts how many of the three actions were asked for, each condition adding 0 or 1. A
    // negative segment means none was given, so --segment 0 counts: "--segment 0 --plan" makes 2
    // and is refused below.
    const int actions = (options->segment >= 0) + options->plan + options->join;
    if (options->segments == 0) {
        // Without --segments any action is an error; with several on the line the message names
        // the first in the order --segment, --plan, --join.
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
    // Segments count from 0: with --segments 4 the last is 3, and --segment 4 is refused. For
    // --plan and --join the index is still negative and passes.
    if (options->segment >= options->segments) {
        std::snprintf(state->error.text, state->error.size, "--segment %d is not one of 0 to %d", options->segment,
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
    // The first failing test decides the message, so the order of the tests matters to the user:
    // plain contradictions come before the tests that need to know whether the run is offline. The
    // split checks come late and rely on --capture and --timedemo not being given together.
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
    // Other sizes pass in a window or offline, where no display mode is needed: "--mode 1280x720"
    // alone fails here, but passes with --windowed or --capture PATH.
    if (state->sawMode && !options->desktop && !state->classicMode && !offline && !state->sawWindowed)
        return fail(state, "full screen comes in 640x480, 800x600 and 1024x768 only; --mode desktop fills "
                           "the screen at its own size, --windowed takes any size");
    if (state->sawAudioOffset && offline)
        return fail(state, "--audio-offset is for the live show");
    if (options->chartPath && !options->timedemo)
        return fail(state, "--chart needs --timedemo");
    if (state->offlineOnly && !offline)
        return fail(state, "%s needs --capture or --timedemo", state->offlineOnly);
    // The && keeps captureIsVideo from being called without a path. A --crf or --preset next to
    // --timedemo or a folder capture ends here.
    if (state->videoOnly && !(options->capturePath && captureIsVideo(options->capturePath)))
        return fail(state, "%s needs --capture with a .mp4 or .mkv file", state->videoOnly);
    if (!checkSplit(state))
        return false;
    // Equal times pass: --start-at 5000 with --stop-at 5000 is accepted, --stop-at 4999 is not.
    if (options->stopAtMs >= 0 && options->stopAtMs < options->startAtMs) {
        std::snprintf(state->error.text, state->error.size, "--stop-at %ld comes before --start-at %d",
                      options->stopAtMs, options->startAtMs);
        return false;
    }
    return true;
}

// Whether the dialog is skipped, and the size when it is.
void resolveMode(const ParseState& state, Options* options)
{
    bool offline = options->capturePath || options->timedemo;
    // Each of these settles the mode without --mode: "--windowed" alone skips the dialog and,
    // through the default below, opens at 1024x768.
    if (state.sawFullscreen || state.sawWindowed || offline)
        options->modeGiven = true;
    // --fullscreen needs no test, since full screen is what remains without --windowed. An offline
    // run gets true here as well; runApp turns it off there.
    options->fullscreen = !state.sawWindowed;
    // Without --mode the dialog's default size applies.
    if (options->width == 0) {
        options->width = 1024;
        options->height = 768;
    }
    // The dialog will choose the size, so the default just filled in is taken back. No size from
    // the user is lost: --mode sets modeGiven, and --size without an offline run was refused
    // earlier.
    if (!options->modeGiven) {
        options->width = 0;
        options->height = 0;
    }
}
} // namespace

// The synopsis, the table's rows and the keys, in that order. optionListing returns a std::string,
// which is what makes joining the two plain character arrays to it work.
std::string optionsUsage()
{
    return kSynopsis + optionListing(kOptionRows, HELP_COLUMN) + kKeys;
}

// Includes the rows that only show in the help, so --mode comes twice, once with the value "WxH"
// and once with "desktop".
std::vector<OptionForm> listedOptions()
{
    return optionForms(kOptionRows);
}

// Resets the options, reads the line, checks the combinations and then settles the mode. The error
// buffer needs room for at least one character, because the parser empties it first. After an
// error the options may be partly filled, so callers should use them only on Run.
OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize)
{
    *options = Options{};
    ParseState state;
    state.options = options;
    state.error = OptionError{error, errorSize};
    // No handler for plain words is passed, so a stray word such as "show" is reported as an
    // unknown option.
    const OptionsResult result =
        parseOptionRows(kOptionRows, argc, argv, &state, state.error, "option %s needs a value", nullptr);
    // Help and Version leave here before the combinations are checked: "--fullscreen --windowed
    // --help" still shows the help. A bad option before --help is reported first, since the words
    // are read in order.
    if (result != OptionsResult::Run)
        return result;
    if (!checkCombinations(&state))
        return OptionsResult::Error;
    // Must come after the checks: it relies on them having refused a --size without an offline
    // run.
    resolveMode(state, options);
    return OptionsResult::Run;
}
