// The replay of the frames before --start-at. See ShowReplay.h.
#include "show/ShowReplay.h"

#include "show/Demo.h"
#include "show/GlWindow.h"
#include "services/CiSound.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

namespace {
int glMajorVersion()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version ? std::atoi(version) : 0;
}
}

int64_t virtualFrameMs(int64_t frame, int fps)
{
    return frame * 1000 / fps;
}

int64_t firstFrameAt(int64_t ms, int fps)
{
    return ms > 0 ? (ms * fps + 999) / 1000 : 0;
}

int64_t replayToStart(GlWindow* window, const DemoSettings& settings)
{
    const int startAtMs = settings.m_startAtMs;
    const int fps = settings.m_replayFps;
    if (!g_pSound || startAtMs <= 0 || fps <= 0)
        return 0;
    const int64_t first = firstFrameAt(startAtMs, fps);

    // The show never touches the scissor state, and clears respect it. Where
    // the context has it (GL 3.0), rasterizer discard also drops primitives
    // and clears before setup: about a third less work per frame on llvmpipe.
    const bool discard = glMajorVersion() >= 3;
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    int64_t frame = 0;
    for (; frame < first && window && !window->m_quitPosted; ++frame) {
        int64_t ms = virtualFrameMs(frame, fps);
        if (ms > REPLAY_GUARD_MS)
            break;
        // The live show keeps taking its window's messages (Escape, closing,
        // the full-screen toggle) while it catches up.
        if (settings.m_pumpEvents)
            settings.m_pumpEvents(window);
        if (window->m_quitPosted)
            break;
        g_pSound->m_virtualTimeMs = static_cast<int>(ms);
        updateFrame();
        renderFrame();
    }
    if (discard)
        glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_SCISSOR_TEST);
    if (window)
        glScissor(0, 0, window->m_width, window->m_height);

    g_pSound->m_startMs = startAtMs;
    return frame;
}
