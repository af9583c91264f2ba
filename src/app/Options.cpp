#include "app/Options.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <strings.h>

const char kUsage[] =
    "usage: ostravelle [--mode WxH] [--fullscreen | --windowed] [--log]\n"
    "                  [--capture PATH | --timedemo] [--fps N] [--stop-at MS]\n"
    "                  [--help] [--version]\n"
    "  --mode WxH       640x480, 800x600 or 1024x768; skips the setup dialog\n"
    "  --fullscreen     full screen when the dialog is skipped (the default)\n"
    "  --windowed       a window when the dialog is skipped\n"
    "  --log            write LogFile.txt in the current directory\n"
    "  --capture PATH   render offline: PATH.mp4 / PATH.mkv becomes a video with the\n"
    "                   soundtrack (needs ffmpeg), any other PATH a folder of\n"
    "                   frame_000000.tga, frame_000001.tga, ...\n"
    "  --timedemo       render the whole show offline as fast as possible and print\n"
    "                   frame-time figures\n"
    "  --fps N          frame rate of the offline clock (default 60)\n"
    "  --stop-at MS     end the offline run once the music time exceeds MS\n"
    "  --help           show this text\n"
    "  --version        show the version\n";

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

bool captureIsVideo(const char* path)
{
    size_t length = std::strlen(path);
    return length > 4 && (strcasecmp(path + length - 4, ".mp4") == 0 || strcasecmp(path + length - 4, ".mkv") == 0);
}

OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize)
{
    *options = Options{0, 0, true, false, false, nullptr, false, 60, -1};
    bool sawFullscreen = false;
    bool sawWindowed = false;
    bool sawFps = false;
    bool sawStopAt = false;
    error[0] = '\0';

    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        const char* value = i + 1 < argc ? argv[i + 1] : nullptr;
        bool takesValue = std::strcmp(arg, "--mode") == 0 || std::strcmp(arg, "--capture") == 0 ||
                          std::strcmp(arg, "--fps") == 0 || std::strcmp(arg, "--stop-at") == 0;
        if (takesValue && !value) {
            std::snprintf(error, errorSize, "option %s needs a value", arg);
            return OptionsResult::Error;
        }
        if (std::strcmp(arg, "--help") == 0) {
            return OptionsResult::Help;
        } else if (std::strcmp(arg, "--version") == 0) {
            return OptionsResult::Version;
        } else if (std::strcmp(arg, "--mode") == 0) {
            if (!parseMode(value, &options->width, &options->height)) {
                std::snprintf(error, errorSize, "unknown mode '%s' (640x480, 800x600 or 1024x768)", value);
                return OptionsResult::Error;
            }
            options->modeGiven = true;
            ++i;
        } else if (std::strcmp(arg, "--fullscreen") == 0) {
            sawFullscreen = true;
        } else if (std::strcmp(arg, "--windowed") == 0) {
            sawWindowed = true;
        } else if (std::strcmp(arg, "--log") == 0) {
            options->log = true;
        } else if (std::strcmp(arg, "--capture") == 0) {
            if (!*value) {
                std::snprintf(error, errorSize, "option --capture needs a path");
                return OptionsResult::Error;
            }
            options->capturePath = value;
            ++i;
        } else if (std::strcmp(arg, "--timedemo") == 0) {
            options->timedemo = true;
        } else if (std::strcmp(arg, "--fps") == 0) {
            long fps = 0;
            if (!parseLong(value, 1, 1000, &fps)) {
                std::snprintf(error, errorSize, "bad frame rate '%s' (a whole number from 1 to 1000)", value);
                return OptionsResult::Error;
            }
            options->fps = static_cast<int>(fps);
            sawFps = true;
            ++i;
        } else if (std::strcmp(arg, "--stop-at") == 0) {
            long ms = 0;
            if (!parseLong(value, 0, 2147483647L, &ms)) {
                std::snprintf(error, errorSize, "bad time '%s' (milliseconds, a whole number from 0)", value);
                return OptionsResult::Error;
            }
            options->stopAtMs = ms;
            sawStopAt = true;
            ++i;
        } else {
            std::snprintf(error, errorSize, "unknown option '%s'", arg);
            return OptionsResult::Error;
        }
    }

    if (sawFullscreen && sawWindowed) {
        std::snprintf(error, errorSize, "--fullscreen and --windowed exclude each other");
        return OptionsResult::Error;
    }
    if (options->capturePath && options->timedemo) {
        std::snprintf(error, errorSize, "--capture and --timedemo exclude each other");
        return OptionsResult::Error;
    }
    bool offline = options->capturePath || options->timedemo;
    if ((sawFps || sawStopAt) && !offline) {
        std::snprintf(error, errorSize, "%s needs --capture or --timedemo", sawFps ? "--fps" : "--stop-at");
        return OptionsResult::Error;
    }
    if (sawFullscreen || sawWindowed || offline)
        options->modeGiven = true;
    options->fullscreen = !sawWindowed;
    // Without --mode the dialog's default size applies.
    if (options->width == 0) {
        options->width = 1024;
        options->height = 768;
    }
    if (!options->modeGiven) {
        options->width = 0;
        options->height = 0;
    }
    return OptionsResult::Run;
}
