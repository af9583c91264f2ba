// SPDX-License-Identifier: MIT
// Helpers shared by the tests: a hidden GL context and the matrices its tests
// start from, a log writer whose lines can be read back, and a temporary
// working folder.
#pragma once

#include "services/CiLog.h"

#include <string>
#include <vector>

// Opens (once per process) a hidden GL context of the given size; false when
// none can be made. GL tests call it in SetUp and fail when it returns false.
bool ensureGlContext(int width = 640, int height = 480);

struct GlWindow;
// The window record of the hidden context: its GL window, the size given,
// 32 bits per pixel, visible; everything else zero.
void fillTestWindow(GlWindow* window, int width, int height);

// The data set the build generated beside the test programs ("<build>/data/").
std::string builtDataDir();

// Identity projection and model-view matrices, the model-view matrix left
// current: what the GL tests start their drawing from.
void resetGlMatrices();
// The scenes' 45-degree projection for the 640 x 480 test window (depth 0.01
// to 1000) and an identity model-view matrix, left current.
void setScenePerspective();

// The colour of one pixel of the read buffer, window coordinates from the
// bottom left.
struct PixelRgb {
    int r, g, b;
};
PixelRgb readPixel(int x, int y);
// The read buffer's width x height pixels from the bottom left, RGB, rows packed.
std::vector<unsigned char> readPictureRgb(int width, int height);

// A log writer that is switched on, writes no time stamps, and writes to a
// file of its own; lines() reads back what was written so far.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    std::vector<std::string> lines() const;
    void clear();
    CiLog log;

private:
    std::string m_path;
};

// Creates a fresh folder and makes it the current directory for its lifetime.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return m_path; }

private:
    std::string m_path;
    std::string m_oldCwd;
};

// Writes bytes to a file (creating parent folders is the caller's job).
bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes);
std::vector<unsigned char> readBytes(const std::string& path);
