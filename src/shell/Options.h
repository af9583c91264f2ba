// SPDX-License-Identifier: MIT
// The command line, read once in main before anything opens. Without options
// the program shows the setup dialog; --mode (or --windowed / --fullscreen)
// skips it; --capture and --timedemo render offline on a virtual clock.
#pragma once

#include <cstddef>
#include <cstdint>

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
    long startAtMs;      // music time the show starts at (0: the beginning)
    const char* dataDir; // null: data/ in the current folder, else the installed set
    bool vsync;          // live show: wait for the display's refresh
    bool seedGiven;      // offline: seed the shared generator with `seed`
    uint32_t seed;
    bool sizeGiven;      // offline: width x height from --size
    int crf;             // video capture quality; -1: the capture's default
    const char* preset;  // x264 preset; null: the capture's default
    bool desktop;        // --mode desktop: full screen at the display's own size
    int audioOffsetMs;   // live: the picture follows the music shifted by this (positive: later)
    int segments;        // split capture: the capture is cut into this many segments (0: not split)
    int segment;         // the segment this run renders; -1: none
    bool plan;           // print the segments and which pieces are there
    bool join;           // join the pieces into the capture's path
    const char* chartPath;  // --timedemo: the SVG chart of the frame times; null: none
};

// Bounds of --segments.
const int OPTIONS_MAX_SEGMENTS = 10000;

// Bounds of --audio-offset.
const int OPTIONS_MAX_AUDIO_OFFSET_MS = 500;

// Bounds of --size and of a window's --mode.
const int OPTIONS_MIN_SIZE = 64;
const int OPTIONS_MAX_WIDTH = 7680;
const int OPTIONS_MAX_HEIGHT = 4320;

// Fills `options`; on Error `error` holds a one-line message.
OptionsResult parseOptions(int argc, char** argv, Options* options, char* error, size_t errorSize);

extern const char kUsage[];
