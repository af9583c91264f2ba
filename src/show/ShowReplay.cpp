// SPDX-License-Identifier: MIT
// The replay of the frames before --start-at. See ShowReplay.h.
#include "show/ShowReplay.h"

#include "show/Demo.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowStart.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/ShowLength.h"

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdlib>

namespace {
// The music position every read of a replayed frame returns: the virtual
// time before the music starts, the held position while it is paused.
void setReplayTime(int ms)
{
    g_pSound->m_virtualTimeMs = ms;
    if (g_pSound->m_paused)
        g_pSound->m_pausedMs = ms;
}
// The last frame of a replay is drawn, into nothing: a 0 x 0 scissor box,
// and where GL 3.0 is there rasterizer discard, turn every clear and every
// primitive into nothing. The first frame shown then starts from the GL state
// that frame leaves (colour, blending, bound picture), as in a run that drew
// every frame; the frames before it need no drawing at all.
void drawUnseen()
{
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    const bool discard = version && std::atoi(version) >= 3;
    GLint box[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_SCISSOR_BOX, box);
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 0, 0, 0);
    if (discard)
        glEnable(GL_RASTERIZER_DISCARD);
    renderFrame();
    if (discard)
        glDisable(GL_RASTERIZER_DISCARD);
    glDisable(GL_SCISSOR_TEST);
    glScissor(box[0], box[1], box[2], box[3]);
}
} // namespace

int64_t replayFrames(GlWindow* window, void (*pumpEvents)(GlWindow*), int64_t first, int64_t end, int fps)
{
    if (!g_pSound || fps <= 0 || first >= end)
        return 0;
    int64_t frame = first;
    for (; frame < end && window && !window->m_quitPosted; ++frame) {
        int64_t ms = virtualFrameMs(frame, fps);
        if (ms > REPLAY_GUARD_MS)
            break;
        // The live show keeps taking its window's messages (closing, the
        // full-screen toggle) while it catches up.
        if (pumpEvents)
            pumpEvents(window);
        if (window->m_quitPosted)
            break;
        setReplayTime(static_cast<int>(ms));
        // Keys pressed now have no effect: the clock step only.
        advanceFrameTime();
        if (frame + 1 < end)
            updateShowFrame();
        else
            drawUnseen();
        if (g_pShowStart)
            g_pShowStart->noteFrame(g_timelineMs);
    }
    return frame - first;
}

int64_t replayToStart(GlWindow* window, const DemoSettings& settings)
{
    const int startAtMs = settings.m_startAtMs;
    const int fps = settings.m_replayFps;
    if (!g_pSound || startAtMs <= 0 || fps <= 0)
        return 0;
    const int64_t frames = replayFrames(window, settings.m_pumpEvents, 0, firstFrameAt(startAtMs, fps), fps);
    g_pSound->m_startMs = startAtMs;
    return frames;
}

int seekShow(GlWindow* window, void (*pumpEvents)(GlWindow*), int targetMs, int fps)
{
    if (!g_pSound || !g_pShowStart || fps <= 0)
        return -1;
    if (targetMs < 0)
        targetMs = 0;
    const int fromMs = g_pSound->getTimeMs();
    if (g_pLog)
        g_pLog->write("LOOP: seek from %d ms to %d ms", fromMs, targetMs);
    const bool wasPaused = g_pSound->m_paused;
    g_pSound->pause();
    // Forward the show plays on after its last frame; to that frame or before
    // it goes back to the last waypoint before the target (or the state after
    // the start-up) and plays on from there.
    int64_t first = g_timelineHasPrevious ? firstFrameAt(static_cast<int64_t>(g_timelineMs) + 1, fps) : 0;
    if (g_timelineHasPrevious && targetMs <= g_timelineMs) {
        const int from = g_pShowStart->restoreBefore(targetMs);
        first = from < 0 ? 0 : firstFrameAt(static_cast<int64_t>(from) + 1, fps);
    }
    replayFrames(window, pumpEvents, first, firstFrameAt(targetMs, fps), fps);
    g_pSound->seekTo(targetMs);
    if (!wasPaused)
        g_pSound->resume();
    return targetMs;
}
