// SPDX-License-Identifier: MIT
// The one window of the show as the show sees it: the record the shell fills
// when it makes the window and its GL context, and the quit request that ends
// the message loop and the show. The shell creates, re-creates and destroys
// the window (shell/ShellWindow.h); the show only reads its size and asks it
// to quit.
#pragma once

#include "platform/PlatWindow.h"

struct AppInfo {
    char m_className[256];  // "OpenGL", the window class (the desktop sees "ostravelle")
};

struct GlWindow {
    plat::WindowHandle m_hWnd;  // null while there is none
    plat::ContextHandle m_hRC;  // null while there is none
    AppInfo* m_pApp;
    char m_title[256];
    int m_width;       // the picture: what the show draws, in pixels
    int m_height;
    int m_bitsPerPixel;
    int m_windowWidth;   // the window's client size asked for (a full-screen mode's size)
    int m_windowHeight;
    int m_desktop;       // full screen at the display's own size, without a mode change
    int m_fitPicture;    // live: the picture is the largest centred 4:3 part of the drawable
    int m_viewX;         // where the picture lies in the drawable, in pixels
    int m_viewY;
    int m_drawWidth;     // the drawable, in pixels (more than the window's size on HiDPI screens)
    int m_drawHeight;
    int m_fullscreen;  // set from g_fullscreenRequest before each creation
    int m_visible;     // 0 while minimised: the loop then neither updates nor renders
    int m_quitPosted;  // a quit message waits for the loop (requestQuit, toggle)
    int m_vsync;         // 1: swaps wait for the display's refresh (live show); 0: never wait
    int m_swapInterval;  // what the driver granted at creation: -1 adaptive, 1, or 0
};

// Cleared by requestQuit: the shell's outer loop then makes no new window.
extern int g_keepRunning;
extern GlWindow* g_pGlWindow;

// Ends the message loop and the show: no re-creation follows.
void requestQuit(GlWindow* window);
