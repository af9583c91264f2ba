// SPDX-License-Identifier: MIT
// Seek times of the live show's player: the show starts at 0 in a hidden
// window (SDL's offscreen driver unless SDL_VIDEODRIVER says otherwise),
// then seeks as a viewer would — forward to 60, 120 and 230 s, back to 10 s,
// the longest way back (from 232 s to 229 s) and the longest way forward
// (from the start to 235 s in one jump) — each at the player's replay rate,
// timed until the frame it lands on is drawn.
// Usage: seek_bench [DATA_DIR] [WxH]   (default data/ and 1024x768)
#include "platform/PlatWindow.h"
#include "services/CiSound.h"
#include "services/DataDir.h"
#include "shell/Player.h"
#include "show/Demo.h"
#include "show/GlWindow.h"
#include "show/ShowReplay.h"

#include <GL/gl.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

double frameAt(int ms)
{
    (void)ms;
    auto start = std::chrono::steady_clock::now();
    advanceFrameTime();
    renderFrame();
    glFinish();
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}

} // namespace

int main(int argc, char** argv)
{
    const char* data = argc > 1 ? argv[1] : "data/";
    int width = 1024;
    int height = 768;
    if (argc > 2 && std::sscanf(argv[2], "%dx%d", &width, &height) != 2) {
        std::fprintf(stderr, "usage: seek_bench [DATA_DIR] [WxH]\n");
        return 2;
    }
    std::snprintf(g_dataDir, sizeof(g_dataDir), "%s%s", data, data[std::strlen(data) - 1] == '/' ? "" : "/");
    if (!std::getenv("SDL_VIDEODRIVER"))
        setenv("SDL_VIDEODRIVER", "offscreen", 1);
    if (!plat::videoInit("ostravelle"))
        return 1;
    plat::setPixelFormat(32, 24, 8);
    GlWindow window;
    std::memset(&window, 0, sizeof(window));
    window.m_hWnd = plat::createWindow("seek_bench", width, height, false);
    window.m_hRC = window.m_hWnd ? plat::createContext(window.m_hWnd) : nullptr;
    if (!window.m_hRC || !plat::makeCurrent(window.m_hWnd, window.m_hRC)) {
        std::fprintf(stderr, "seek_bench: no GL context\n");
        return 1;
    }
    window.m_width = width;
    window.m_height = height;
    window.m_visible = 1;
    glViewport(0, 0, width, height);

    // The virtual clock: the replay costs the same with a device; no sound
    // card is needed to measure it.
    DemoSettings settings = defaultDemoSettings();
    settings.m_offline = true;
    if (!initDemo(&window, settings))
        return 1;
    frameAt(0);

    struct {
        int fromMs;  // the show plays on to here first (forward replay, not timed)
        int toMs;
    } seeks[] = {{0, 60000}, {60000, 120000}, {120000, 230000}, {230000, 10000}, {232000, 229000}, {0, 235000}};
    std::printf("seek_bench %dx%d, replay at %d fps\n", width, height, PLAYER_SEEK_FPS);
    double worst = 0.0;
    for (const auto& s : seeks) {
        if (g_pSound->getTimeMs() != s.fromMs) {
            seekShow(&window, nullptr, s.fromMs, PLAYER_SEEK_FPS);
            g_pSound->m_virtualTimeMs = s.fromMs;
            frameAt(s.fromMs);
        }
        auto start = std::chrono::steady_clock::now();
        seekShow(&window, nullptr, s.toMs, PLAYER_SEEK_FPS);
        auto landed = std::chrono::steady_clock::now();
        g_pSound->m_virtualTimeMs = s.toMs;
        frameAt(s.toMs);
        auto shown = std::chrono::steady_clock::now();
        const double ms = std::chrono::duration<double, std::milli>(shown - start).count();
        const double replayMs = std::chrono::duration<double, std::milli>(landed - start).count();
        worst = ms > worst ? ms : worst;
        // The frame after it, for comparison: what drawing one picture there
        // costs anyway.
        g_pSound->m_virtualTimeMs = s.toMs + 17;
        const double nextMs = frameAt(s.toMs + 17);
        // The whole seek, and of it the replay alone (the rest draws the
        // first picture at the target).
        std::printf("seek %6.1f s -> %6.1f s: %7.1f ms (replay %6.1f ms; next frame %6.1f ms)\n", s.fromMs / 1000.0,
                    s.toMs / 1000.0, ms, replayMs, nextMs);
    }
    std::printf("longest seek: %.1f ms\n", worst);
    shutdownDemo();
    plat::makeCurrent(window.m_hWnd, nullptr);
    plat::deleteContext(window.m_hRC);
    plat::destroyWindow(window.m_hWnd);
    plat::videoQuit();
    return 0;
}
