// The one OpenGL window of the show and the shell's process-wide state: the
// window record with its context, creation in the chosen size and mode (with
// the full-screen display-mode switch and its fallback to a window),
// destruction, the swap interval, the projection, and the quit request.
#pragma once

#include "platform/PlatWindow.h"

struct AppInfo {
    char m_className[256];  // "OpenGL", the X11 window class
};

struct GlWindow {
    plat::WindowHandle m_hWnd;  // null while there is none
    plat::ContextHandle m_hRC;  // null while there is none
    AppInfo* m_pApp;
    char m_title[256];
    int m_width;
    int m_height;
    int m_bitsPerPixel;
    int m_fullscreen;  // set from g_fullscreenRequest before each creation
    int m_visible;     // 0 while minimised: the loop then neither updates nor renders
    int m_quitPosted;  // a quit message waits for the loop (requestQuit, toggle)
    int m_vsync;         // 1: swaps wait for the display's refresh (live show); 0: never wait
    int m_swapInterval;  // what the driver granted at creation: -1 adaptive, 1, or 0
};

extern int g_setupWidth;
extern int g_setupHeight;
extern unsigned char g_setupFullscreen;
extern int g_keepRunning;
extern int g_fullscreenRequest;
extern GlWindow* g_pGlWindow;

// 1 on success, 0 on failure (with everything made so far released).
int createGlWindow(GlWindow* window);
// Releases what createGlWindow made and restores the display mode; returns 1.
int destroyGlWindow(GlWindow* window);
bool changeDisplayMode(int width, int height, int bits);
void reshapeGl(int width, int height);
// Ends the message loop and the show: no re-creation follows.
void requestQuit(GlWindow* window);
