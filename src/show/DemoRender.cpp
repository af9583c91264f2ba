// SPDX-License-Identifier: MIT
// Second half of every frame: the timeline step at the music position read
// once for the whole frame, the current scene's program, the closing
// thresholds (fade to black, end of the show).
#include "show/Demo.h"

#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiSound.h"

#include <GL/gl.h>

void renderFrame()
{
    CiFaderGL* pFader = g_pRenderer ? g_pRenderer->m_pFader : nullptr;
    timelineStep(g_pSound ? g_pSound->getTimeMs() : 0, g_scenes, pFader);

    renderSceneProgram(g_currentScene, g_scenes, g_pRenderer, g_pFont);

    if (timelineEndStep(g_timelineMs, pFader)) requestQuit(g_pGlWindow);
    // The back buffer now holds the whole frame: the screenshot S asked for.
    if (g_pTexManager) g_pTexManager->takeRequestedScreenshot();
    glMatrixMode(GL_MODELVIEW);
    glFlush();
}
