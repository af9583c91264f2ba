/*
 * Defines the driver's shared pointers and brings the show up: base GL state, then the services,
 * each handed the pointers it uses before its init() runs.
 */
#include "app/Demo.h"

#include "app/GlWindow.h"
#include "services/CiDirectInput.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"

#include <GL/gl.h>

CiLog* g_pLog = nullptr;
CiDirectInput* g_pInput = nullptr;
CiTexManagerGL* g_pTexManager = nullptr;
CiTextureFontGL* g_pFont = nullptr;
CiRendererGL* g_pRenderer = nullptr;
CiScene* g_scenes[SCENE_COUNT] = {};
CiLoaderMaster* g_pLoaderMaster = nullptr;
CiSound* g_pSound = nullptr;
CiTimer* g_pTimer = nullptr;
bool g_logRequested = false;

bool initDemo(GlWindow* window)
{
    g_pGlWindow = window;

    glLoadIdentity();
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glClearDepth(1.0);
    glClearStencil(0);
    // With GL_LEQUAL a fragment at exactly the stored depth still passes, so geometry drawn again
    // over itself shows.
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_DEPTH_TEST);
    glShadeModel(GL_SMOOTH);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);

    // Created first because input, sound and timer all take its pointer below.
    g_pLog = new CiLog();
    g_pLog->m_enabled = g_logRequested;
    g_pLog->open();

    g_pInput = new CiDirectInput();
    g_pInput->m_hWnd = window->m_hWnd;
    g_pInput->m_pLog = g_pLog;
    g_pInput->init();

    g_pSound = new CiSound();
    g_pSound->m_pLog = g_pLog;
    g_pSound->init();

    g_pTimer = new CiTimer();
    g_pTimer->m_pLog = g_pLog;
    g_pTimer->m_pSound = g_pSound;
    g_pTimer->init();

    // The music starts only after the timer has its sound pointer and is initialised.
    g_pSound->play();
    g_pLog->write("LOOP: +++ joining loop");
    return true;
}
