// The replay of the frames before --start-at. See ShowReplay.h.
#include "app/ShowReplay.h"

#include "app/AppShell.h"
#include "app/Demo.h"
#include "app/GlWindow.h"
#include "platform/PlatEvents.h"
#include "services/CiSound.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

int g_startAtMs = 0;
int g_replayFps = 60;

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

void drainOfflineEvents(GlWindow* window)
{
    plat::Event event;
    while (plat::peekEvent(window->m_hWnd, &event))
        if (event.kind == plat::EventKind::Close)
            requestQuit(window);
}

int64_t replayToStart(GlWindow* window)
{
    if (!g_pSound || g_startAtMs <= 0 || g_replayFps <= 0)
        return 0;
    const bool offline = g_soundOffline;
    const int64_t first = firstFrameAt(g_startAtMs, g_replayFps);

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
        int64_t ms = virtualFrameMs(frame, g_replayFps);
        if (ms > REPLAY_GUARD_MS)
            break;
        // The live show keeps taking its window's messages (Escape, closing,
        // the full-screen toggle) while it catches up.
        if (offline) {
            drainOfflineEvents(window);
        } else {
            plat::Event event;
            while (plat::peekEvent(window->m_hWnd, &event))
                handleWindowEvent(window, event);
        }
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

    g_pSound->m_startMs = g_startAtMs;
    return frame;
}
