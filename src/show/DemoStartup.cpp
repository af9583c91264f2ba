// SPDX-License-Identifier: MIT
// Start-up of the show: resets the timeline, sets the initial GL state,
// creates and wires every long-lived object in a fixed order, loads the
// fifteen scenes with a loading frame after each, loads the fixed pictures,
// and starts the music last so that the first frame is close to position 0.
#include "show/Demo.h"

#include "show/DemoScenes.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowStart.h"
#include "show/ShowReplay.h"
#include "assets/CiLoaderMaster.h"
#include "platform/PlatWindow.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "render/CiTextureFontGL.h"
#include "scene/CiScene.h"
#include "services/CiDirectInput.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"

#include <GL/gl.h>

#include <cstdio>

CiLog* g_pLog = nullptr;
CiDirectInput* g_pInput = nullptr;
CiTexManagerGL* g_pTexManager = nullptr;
CiTextureFontGL* g_pFont = nullptr;
CiRendererGL* g_pRenderer = nullptr;
CiScene* g_scenes[SCENE_COUNT] = {};
CiLoaderMaster* g_pLoaderMaster = nullptr;
CiSound* g_pSound = nullptr;
CiTimer* g_pTimer = nullptr;

// Load order of the scenes: slot and the name of its file data/<name>.g3d.
const DemoSceneLoad g_sceneLoads[SCENE_COUNT] = {
    {0, "loading"},  {6, "boxen"},      {1, "ziravav"},   {2, "kamera"},        {3, "sunstar"},
    {4, "lorn1"},    {5, "kind"},       {7, "headphone"}, {8, "greetings"},     {9, "vigil"},
    {10, "quadshit"}, {11, "a"},        {12, "credits"},  {13, "frauheadphone"}, {14, "ende"},
};

// The fixed pictures in load order: the backgrounds first, then each overlay
// picture (8192 + n) before its mask (8448 + n). Picture 8 has no mask.
const DemoPictureLoad g_pictureLoads[DEMO_PICTURE_COUNT] = {
    {12288, "ziravav_bg.jpg"},
    {12289, "lorn_bg.jpg"},
    {12290, "lorn_rand.jpg"},
    {12291, "krisel1.jpg"},
    {12292, "krisel2.jpg"},
    {12293, "quadshitoverlay.jpg"},
    {12294, "a_bg.jpg"},
    {12295, "credits_bg.jpg"},
    {12296, "credits_ol2.jpg"},
    {12297, "headphones_bg.jpg"},
    {12304, "kind_bg.jpg"},
    {12305, "kamera_bg.jpg"},
    {12306, "vigily.jpg"},
    {8192, "ziravav_kreisel.jpg"},
    {8448, "ziravav_kreisel_mask.jpg"},
    {8193, "lorn_bm.jpg"},
    {8449, "lorn_bm_mask.jpg"},
    {8194, "vigil.jpg"},
    {8450, "vigil_mask.jpg"},
    {8195, "a.jpg"},
    {8451, "a_mask.jpg"},
    {8196, "credits_ol1.jpg"},
    {8452, "credits_ol1_mask.jpg"},
    {8197, "credits_men.jpg"},
    {8453, "credits_men_mask.jpg"},
    {8198, "credits_tavvel.jpg"},
    {8454, "credits_tavvel_mask.jpg"},
    {8199, "credits_qua.jpg"},
    {8455, "credits_qua_mask.jpg"},
    {8200, "kind_ol.jpg"},
};

namespace {

// Distance of the loading scene in loading frame k: 0.05 + 0.06 k, written
// out so that each is the float nearest its decimal.
const float LOADING_DEPTH[SCENE_COUNT] = {
    0.05f, 0.11f, 0.17f, 0.23f, 0.29f, 0.35f, 0.41f, 0.47f,
    0.53f, 0.59f, 0.65f, 0.71f, 0.77f, 0.83f, 0.89f,
};

void swapBuffers(GlWindow* window)
{
    if (window && window->m_hWnd) plat::swapWindow(window->m_hWnd);
}

}  // namespace

void drawLoadingFrame(int k)
{
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (k < 0) k = 0;
    if (k >= SCENE_COUNT) k = SCENE_COUNT - 1;
    glTranslatef(0.0f, 0.0f, -LOADING_DEPTH[k]);
    if (g_pRenderer) {
        if (g_scenes[0]) g_pRenderer->drawScene(g_scenes[0]);
        if (g_pRenderer->m_pHelp) g_pRenderer->m_pHelp->drawLetterbox();
    }
}

namespace {

// Loads the fifteen scenes through a fresh loader master each (the last one
// stays until the shutdown), with a loading frame after each load. Returns
// the number of scenes that failed.
int loadScenes(GlWindow* window)
{
    int failedScenes = 0;
    for (int k = 0; k < SCENE_COUNT; ++k) {
        g_pLoaderMaster = new CiLoaderMaster();
        g_pLoaderMaster->m_pLog = g_pLog;
        g_pLoaderMaster->create();
        g_pLoaderMaster->loadScene(g_scenes[g_sceneLoads[k].m_slot], g_sceneLoads[k].m_name,
                                   SCENE_FORMAT_G3D, false);
        if (!g_pLoaderMaster->m_loaded)
            ++failedScenes;
        if (k < SCENE_COUNT - 1) {
            delete g_pLoaderMaster;
            g_pLoaderMaster = nullptr;
        }

        // The loading scene on white, a little further away after each load.
        drawLoadingFrame(k);
        swapBuffers(window);
        glMatrixMode(GL_MODELVIEW);
        glFlush();
    }
    return failedScenes;
}

}  // namespace

DemoSettings defaultDemoSettings()
{
    return DemoSettings{};
}

bool initDemo(GlWindow* window, const DemoSettings& settings, int64_t* sceneDrawUs)
{
    clearTimelineFlags();
    g_pGlWindow = window;
    const int width = window ? window->m_width : 640;
    const int height = window ? window->m_height : 480;

    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glClearStencil(0);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    g_pLog = new CiLog();
    g_pLog->m_enabled = settings.m_log;
    g_pLog->open();

    // The input's result does not matter: without devices every key reads up.
    g_pInput = new CiDirectInput();
    g_pInput->m_hWnd = window ? window->m_hWnd : nullptr;
    g_pInput->m_pLog = g_pLog;
    g_pInput->init();

    g_pTexManager = new CiTexManagerGL();
    g_pTexManager->m_pLog = g_pLog;
    g_pTexManager->m_screenX = window ? window->m_viewX : 0;
    g_pTexManager->m_screenY = window ? window->m_viewY : 0;
    g_pTexManager->m_screenWidth = width;
    g_pTexManager->m_screenHeight = height;
    g_pTexManager->init();

    g_pFont = new CiTextureFontGL();
    g_pFont->m_pLog = g_pLog;
    g_pFont->m_pTexManager = g_pTexManager;
    g_pFont->m_width = width;
    g_pFont->m_height = height;
    g_pFont->init();
    // The first thing on screen, top left on the black of the first clear,
    // before the long part of the start-up.
    g_pFont->print(0, height - 16, "Loading & Initializing...", 0);
    swapBuffers(window);

    g_pRenderer = new CiRendererGL();
    g_pRenderer->m_pLog = g_pLog;
    g_pRenderer->m_pTexManager = g_pTexManager;
    g_pRenderer->m_width = width;
    g_pRenderer->m_height = height;
    g_pRenderer->m_fixedSeedGiven = settings.m_seedGiven;
    g_pRenderer->m_fixedSeed = settings.m_seed;
    g_pRenderer->init();

    for (int j = 0; j < SCENE_COUNT; ++j) {
        g_scenes[j] = new CiScene();
        g_scenes[j]->m_pLog = g_pLog;
        g_scenes[j]->m_pTexManager = g_pTexManager;
        g_scenes[j]->init();
        g_scenes[j]->setIndex(j);
    }

    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glCullFace(GL_BACK);
    glLoadIdentity();
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    const int failedScenes = loadScenes(window);

    for (const DemoPictureLoad& picture : g_pictureLoads)
        g_pTexManager->loadTexture(picture.m_file, picture.m_slot, TEX_LINEAR, 0);

    g_pSound = new CiSound();
    g_pSound->m_pLog = g_pLog;
    g_pSound->m_offline = settings.m_offline;
    g_pSound->m_offsetMs = settings.m_offline ? 0 : settings.m_audioOffsetMs;
    g_pSound->init();

    // The log names each file that failed; without it a broken show would
    // look fine on the terminal. Every start says it again (a full-screen
    // toggle starts the show anew).
    const int failed = failedScenes + g_pTexManager->failedFileCount() + (g_pSound->m_stream ? 0 : 1);
    if (failed > 0)
        std::fprintf(stderr, "ostravelle: %d of the show's files failed to load; %s\n", failed,
                     settings.m_log ? "LogFile.txt lists them" : "run with --log to see which");

    g_pTimer = new CiTimer();
    g_pTimer->m_pLog = g_pLog;
    g_pTimer->m_pSound = g_pSound;
    g_pTimer->init();

    // --start-at: the frames before it, drawn nowhere, before the music starts there.
    g_pShowStart = new ShowStart();
    g_pShowStart->save();
    replayToStart(window, settings);
    // Live, the first frame of each scene has to be on its beat like the
    // others: a software renderer spent about as long again on it as on the
    // next ones (new state compiled), so the scenes are drawn once here; and
    // what each costs afterwards tells the clock how much later or sooner a
    // scene's first frame will be seen than the last scene's frames.
    if (!settings.m_offline)
        warmUpScenePrograms(g_scenes, SCENE_COUNT, g_pRenderer, g_pFont, sceneDrawUs);
    g_pSound->play();
    g_pLog->write("LOOP: +++ joining loop");
    return true;
}
