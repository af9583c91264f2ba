// SPDX-License-Identifier: MIT
#include "show/GlWindow.h"

int g_keepRunning = 0;
GlWindow* g_pGlWindow = nullptr;

void requestQuit(GlWindow* window)
{
    // A null window is allowed; then only g_keepRunning is cleared.
    if (window)
        window->m_quitPosted = 1;
    g_keepRunning = 0;
}
