// SPDX-License-Identifier: MIT
// Second half of every frame: the timeline step at the music position read
// once for the whole frame, the current scene's program, the closing
// thresholds (fade to black, end of the show). The picture is drawn between
// the update before it and the one after it, and changes nothing itself, so
// a replayed frame runs the two updates alone.
#include "show/Demo.h"

#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiSound.h"

#include <GL/gl.h>

namespace {

CiFaderGL* showFader()
{
    return g_pRenderer ? g_pRenderer->m_pFader : nullptr;
}

void updateBeforePicture()
{
    timelineStep(g_pSound ? g_pSound->getTimeMs() : 0, g_scenes, showFader());
    stepSceneProgram(g_currentScene, g_scenes, g_pRenderer);
}

void updateAfterPicture()
{
    finishSceneProgram(g_currentScene, g_scenes, g_pRenderer);
    if (timelineEndStep(g_timelineMs, showFader())) requestQuit(g_pGlWindow);
}

}  // namespace

void renderFrame()
{
    updateBeforePicture();
    drawSceneProgram(g_currentScene, g_scenes, g_pRenderer, g_pFont);
    updateAfterPicture();
    // The back buffer now holds the whole frame: the screenshot S asked for.
    if (g_pTexManager) g_pTexManager->takeRequestedScreenshot();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
}

void updateShowFrame()
{
    updateBeforePicture();
    updateAfterPicture();
}
