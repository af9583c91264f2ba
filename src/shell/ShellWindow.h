// The shell's side of the one OpenGL window: its process-wide state (the
// setup choice, the full-screen request), creation in the chosen size and mode (with
// the full-screen display-mode switch and its fallback to a window),
// destruction, the swap interval and the projection. The record itself and
// the quit request belong to the show (show/GlWindow.h).
#pragma once

#include "show/GlWindow.h"

extern int g_setupWidth;
extern int g_setupHeight;
extern unsigned char g_setupFullscreen;
extern int g_fullscreenRequest;

// 1 on success, 0 on failure (with everything made so far released).
int createGlWindow(GlWindow* window);
// Releases what createGlWindow made and restores the display mode; returns 1.
int destroyGlWindow(GlWindow* window);
bool changeDisplayMode(int width, int height, int bits);
void reshapeGl(int width, int height);
