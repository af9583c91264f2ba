// SPDX-License-Identifier: MIT
// The program's one window with its OpenGL context, on SDL2: pixel format,
// full-screen display-mode switch, cursor, screen saver, icon, buffer swap.
// Handles are opaque so that nothing above this folder sees SDL.
#pragma once

namespace plat {

typedef void* WindowHandle;
typedef void* ContextHandle;

// Video and event subsystems. appId names the program to the desktop: it
// becomes the X11 window class (instance and class) and the Wayland app id,
// which docks match against the desktop entry (StartupWMClass). False, after
// one line on stderr that says why, when no display can be used.
bool videoInit(const char* appId);
// The SDL driver list videoInit hands to SDL for these environment values
// (DISPLAY, WAYLAND_DISPLAY, XDG_SESSION_TYPE; null or empty when unset):
// native Wayland first in a Wayland session, X11 otherwise; null when no
// display is named at all.
const char* videoDriverOrder(const char* x11Display, const char* waylandDisplay, const char* sessionType);
void videoQuit();

// The pixel format of every window created afterwards: RGBA with the given
// colour bits, double-buffered, with depth and stencil buffers.
void setPixelFormat(int colourBits, int depthBits, int stencilBits);

// Looks for a full-screen mode of exactly this size and depth on the first
// display; the next full-screen window switches to it. False when the display
// offers no such mode.
bool switchDisplayMode(int width, int height, int bits);
// False where a full-screen mode is only emulated by scaling the window to
// the whole output (Wayland): a 4:3 mode would be stretched there.
bool displayModesAreReal();
// Undoes switchDisplayMode (SDL itself restores the desktop mode when the
// full-screen window goes away).
void restoreDisplayMode();

// A hidden window of the given client size at (0, 0): decorated, or borderless
// full screen in the mode chosen by switchDisplayMode. Null on failure.
WindowHandle createWindow(const char* title, int width, int height, bool fullscreen);
// A hidden borderless window covering the first display at its own
// resolution, with no change of display mode; its drawable has the display's
// full pixel count on HiDPI screens. Null on failure.
WindowHandle createDesktopWindow(const char* title);
void destroyWindow(WindowHandle window);
void showWindow(WindowHandle window);
unsigned windowId(WindowHandle window);
void drawableSize(WindowHandle window, int* width, int* height);
// Where the pointer is over the window, in drawable pixels from its
// bottom-left corner (as GL counts them); false when it is not over it.
bool pointerPosition(WindowHandle window, int* x, int* y);
// RGBA pixels, top row first.
void setWindowIcon(WindowHandle window, const unsigned char* rgba, int width, int height);

ContextHandle createContext(WindowHandle window);
bool makeCurrent(WindowHandle window, ContextHandle context);
void deleteContext(ContextHandle context);
void swapWindow(WindowHandle window);
// Swap interval of the current context. Waiting asks for adaptive vsync (a
// late frame swaps at once instead of waiting a whole refresh) and falls back
// to plain vsync; not waiting asks for 0. Returns the interval in force
// afterwards: -1 adaptive, 1, or 0 (also when the driver controls none).
int setSwapInterval(bool waitForRefresh);

void showCursor(bool show);
void enableScreenSaver(bool enable);

// The window the current GL context draws to, or null.
WindowHandle currentGlWindow();

} // namespace plat
