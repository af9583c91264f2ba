// SPDX-License-Identifier: MIT
// First half of every frame and the end of the show: the clock step, the
// frame time handed to what animates by it, the driver's spins and flash,
// the two keys (Escape quits, S asks for one screenshot per press, taken
// once the frame is drawn); and the shutdown, which deletes every object of
// the start-up in a fixed order.
#include "show/Demo.h"

#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowStart.h"
#include "assets/CiLoaderMaster.h"
#include "effects/CiCameraGL.h"
#include "effects/CiVolumetricLightGL.h"
#include "platform/PlatInput.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "render/CiTextureFontGL.h"
#include "scene/CiScene.h"
#include "services/CiDirectInput.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"

namespace {

const int KEY_ESCAPE = 1;
const int KEY_SCREENSHOT = 31;  // S

}  // namespace

void advanceFrameTime()
{
    float delta = 0.0f;
    if (g_pTimer) {
        g_pTimer->step();
        delta = g_pTimer->m_delta;
    }

    if (g_pRenderer) {
        if (g_pTimer) g_pRenderer->m_time = g_pTimer->m_now;
        g_pRenderer->m_frameDelta = delta;
        if (g_pRenderer->m_pCamera) g_pRenderer->m_pCamera->m_frameDelta = delta;
        if (g_pRenderer->m_pHelp) g_pRenderer->m_pHelp->m_frameDelta = delta;
        if (g_pRenderer->m_pVolumetricLight) g_pRenderer->m_pVolumetricLight->update();
    }

    timelineAdvance(delta);
}

void updateFrame()
{
    advanceFrameTime();
    handleShowKeys();
}

void handleShowKeys()
{
    if (!g_pInput) return;
    g_pInput->poll();
    if (g_pInput->isKeyDown(KEY_ESCAPE)) {
        if (g_pLog) g_pLog->write("LOOP: --- escape pressed");
        requestQuit(g_pGlWindow);
    }
    // One screenshot per press; a failed one is not retried while S is held.
    if (g_pInput->isKeyDown(KEY_SCREENSHOT) && g_pInput->m_keyLatch[KEY_SCREENSHOT] == 0) {
        g_pInput->m_keyLatch[KEY_SCREENSHOT] = 1;
        if (g_pTexManager) g_pTexManager->requestScreenshot();
    }
    if (!g_pInput->isKeyDown(KEY_SCREENSHOT) && g_pInput->m_keyLatch[KEY_SCREENSHOT] != 0)
        g_pInput->m_keyLatch[KEY_SCREENSHOT] = 0;
}

void discardEarlyKeys()
{
    if (!g_pInput) return;
    // Key events still queued are taken first; this read then takes every
    // press latched so far, so one already released is gone. A key still held
    // reads as down again at the next frame's read and acts there as a press
    // made in that frame would: the latch starts from nothing.
    plat::pumpInput();
    g_pInput->poll();
    g_pInput->m_keyLatch[KEY_SCREENSHOT] = 0;
}

void shutdownDemo()
{
    delete g_pInput;
    g_pInput = nullptr;
    delete g_pTexManager;
    g_pTexManager = nullptr;
    delete g_pFont;
    g_pFont = nullptr;
    delete g_pRenderer;
    g_pRenderer = nullptr;
    for (CiScene*& scene : g_scenes) {
        delete scene;
        scene = nullptr;
    }
    delete g_pLoaderMaster;
    g_pLoaderMaster = nullptr;
    delete g_pSound;
    g_pSound = nullptr;
    delete g_pTimer;
    g_pTimer = nullptr;
    delete g_pShowStart;
    g_pShowStart = nullptr;
    if (g_pLog) {
        g_pLog->close();
        delete g_pLog;
        g_pLog = nullptr;
    }
}
