// SPDX-License-Identifier: MIT
#include "support/TestSupport.h"

#include "platform/PlatGl.h"
#include "platform/PlatWindow.h"
#include "show/GlWindow.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <filesystem>
#include <climits>
#include <cstring>
#include <unistd.h>

bool ensureGlContext(int width, int height)
{
    // The static is initialised on the first call only, so that call's size and result stand for
    // the whole process: later sizes are ignored, and a failure is returned again without another
    // try.
    static bool opened = plat::openHiddenGlContext(width, height);
    return opened;
}

void resetGlMatrices()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void setScenePerspective()
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The aspect ratio is fixed at 4:3 and does not follow the size given to ensureGlContext.
    gluPerspective(45.0, 640.0 / 480.0, 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

PixelRgb readPixel(int x, int y)
{
    unsigned char rgba[4] = {0, 0, 0, 0};
    glReadPixels(x, y, 1, 1, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
    return {rgba[0], rgba[1], rgba[2]};
}

std::vector<unsigned char> readPictureRgb(int width, int height)
{
    std::vector<unsigned char> pixels(static_cast<size_t>(width) * height * 3);
    // With GL's default alignment of 4, rows are padded: at width 5 a row of 15 bytes would take
    // 16, and the read would run past the packed buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, pixels.data());
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    return pixels;
}

LogCapture::LogCapture()
{
    // A writable array, because mkstemp replaces the X's in place with the name it created.
    char pattern[] = "/tmp/ostravelle-log-XXXXXX";
    int fd = mkstemp(pattern);
    if (fd >= 0)
        ::close(fd);
    m_path = pattern;
    log.m_enabled = true;
    log.m_timestamps = false;
    std::snprintf(log.m_fileName, sizeof(log.m_fileName), "%s", m_path.c_str());
}

LogCapture::~LogCapture()
{
    std::remove(m_path.c_str());
}

std::vector<std::string> LogCapture::lines() const
{
    // Lines come back without their newline; a file that cannot be opened gives an empty list.
    std::vector<std::string> result;
    std::ifstream in(m_path);
    std::string line;
    while (std::getline(in, line))
        result.push_back(line);
    return result;
}

void LogCapture::clear()
{
    std::ofstream truncate(m_path, std::ios::trunc);
}

TempDir::TempDir()
{
    char pattern[] = "/tmp/ostravelle-test-XXXXXX";
    const char* made = mkdtemp(pattern);
    m_path = made ? made : "/tmp";
    // Must be saved before the change of directory below, as the destructor returns there.
    m_oldCwd = std::filesystem::current_path().string();
    std::filesystem::current_path(m_path);
}

TempDir::~TempDir()
{
    std::error_code ec;
    // The error_code overloads keep a failure here from throwing out of the destructor.
    std::filesystem::current_path(m_oldCwd, ec);
    std::filesystem::remove_all(m_path, ec);
}

bool writeBytes(const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (!out)
        return false;
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::vector<unsigned char> readBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    // A file that cannot be opened gives the same empty vector as an empty one.
    return std::vector<unsigned char>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

void fillTestWindow(GlWindow* window, int width, int height)
{
    // Has to come first, since it would wipe the fields set below.
    std::memset(window, 0, sizeof(*window));
    window->m_hWnd = plat::currentGlWindow();
    window->m_width = width;
    window->m_height = height;
    window->m_bitsPerPixel = 32;
    window->m_visible = 1;
}

std::string builtDataDir()
{
    // readlink adds no terminator; the zeroed array and the byte held back supply it.
    char exe[PATH_MAX] = {};
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof(exe) - 1);
    // Two steps up: /b/tests/x gives /b, hence "/b/data/". If the link cannot be read, the result
    // is "./data/", relative to the current directory.
    std::filesystem::path build = n > 0 ? std::filesystem::path(exe).parent_path().parent_path() : ".";
    return (build / "data").string() + "/";
}
