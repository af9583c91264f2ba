// The command line, read once in main before anything opens. Without options
// the program shows the setup dialog; --mode (or --windowed / --fullscreen)
// skips it; --capture and --timedemo render offline on a virtual clock.
#pragma once

#include <cstddef>

enum class OptionsResult { Run, Help, Version, Error };

struct Options {
    int width;           // 0: ask the setup dialog
    int height;
    bool fullscreen;     // when the dialog is skipped
    bool modeGiven;      // --mode, --windowed or --fullscreen: no dialog
    bool log;
    const char* capturePath;  // null: no capture
    bool timedemo;
    int fps;
    long stopAtMs;       // -1: the show's own end
};

// Fills `options`; on Error `error` holds a one-line message.
OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize);

// True when PATH names a video file (.mp4 / .mkv) rather than a frame folder.
bool captureIsVideo(const char* path);

extern const char kUsage[];
