// SPDX-License-Identifier: MIT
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
extern int g_setupDesktop;  // the dialog's or --mode's "desktop": full screen at the display's size
extern int g_fullscreenRequest;

// 1 on success, 0 on failure (with everything made so far released).
int createGlWindow(GlWindow* window);
// Releases what createGlWindow made and restores the display mode; returns 1.
int destroyGlWindow(GlWindow* window);
bool changeDisplayMode(int width, int height, int bits);
void reshapeGl(int width, int height);

// Live windows (m_fitPicture): the picture becomes the largest centred 4:3
// part of a drawable of this size (m_width, m_height, m_viewX, m_viewY);
// other windows keep the picture they asked for at (0, 0).
void fitPicture(GlWindow* window, int drawWidth, int drawHeight);
// Fits the picture to the drawable as it is now and sets the view and the
// projection for it (after creation and after every resize).
void placePicture(GlWindow* window);
bool pictureHasBars(const GlWindow* window);
// Before each frame of a window with bars: clears them black and keeps the
// frame's drawing inside the picture.
void beginPictureFrame(GlWindow* window);
