/*
 * Runs one frame's clock step and input poll, and tears the services down.
 */
#include "app/Demo.h"

#include "app/GlWindow.h"
#include "services/CiDirectInput.h"
#include "services/CiLog.h"
#include "services/CiSound.h"
#include "services/CiTimer.h"

void updateFrame()
{
    g_pTimer->step();

    g_pInput->poll();
    if (g_pInput->isKeyDown(1)) {
        g_pLog->write("LOOP: --- escape pressed");
        requestQuit(g_pGlWindow);
    }
}

void shutdownDemo()
{
    delete g_pInput;
    g_pInput = nullptr;
    delete g_pSound;
    g_pSound = nullptr;
    delete g_pTimer;
    g_pTimer = nullptr;
    // The log goes last because the other services were given its pointer; close() needs the null
    // check, delete would not.
    if (g_pLog) {
        g_pLog->close();
        delete g_pLog;
        g_pLog = nullptr;
    }
}
