// SPDX-License-Identifier: MIT
// The command line, read once in main before anything opens. Without options
// the program shows the setup dialog; --mode (or --windowed / --fullscreen)
// skips it; --capture and --timedemo render offline on a virtual clock.
#pragma once

#include "shell/OptionTable.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

struct Options {
    int width = 0;              // 0: ask the setup dialog
    int height = 0;
    bool fullscreen = true;     // when the dialog is skipped
    bool modeGiven = false;     // --mode, --windowed or --fullscreen: no dialog
    bool log = false;
    const char* capturePath = nullptr;  // null: no capture
    bool timedemo = false;
    int fps = 60;
    long stopAtMs = -1;         // -1: the show's own end
    // Music time the show starts at (0: the beginning), in the type of the
    // show's own music times, which it reaches unchanged.
    int startAtMs = 0;
    const char* dataDir = nullptr;  // null: data/ in the current folder, else the installed set
    bool vsync = true;          // live show: wait for the display's refresh
    bool seedGiven = false;     // offline: seed the shared generator with `seed`
    uint32_t seed = 0;
    bool sizeGiven = false;     // offline: width x height from --size
    int crf = -1;               // video capture quality; -1: the capture's default
    const char* preset = nullptr;  // x264 preset; null: the capture's default
    bool desktop = false;       // --mode desktop: full screen at the display's own size
    int audioOffsetMs = 0;      // live: the picture follows the music shifted by this (positive: later)
    int segments = 0;           // split capture: the capture is cut into this many segments (0: not split)
    int segment = -1;           // the segment this run renders; -1: none
    bool plan = false;          // print the segments and which pieces are there
    bool join = false;          // join the pieces into the capture's path
    const char* chartPath = nullptr;  // --timedemo: the SVG chart of the frame times; null: none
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

// The --help text: the synopsis, every option of the table, the keys.
std::string optionsUsage();

// The options --help lists, in its order.
std::vector<OptionForm> listedOptions();
