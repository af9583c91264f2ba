// SPDX-License-Identifier: MIT
#include "shell/ShellWindow.h"

#include "platform/PlatEvents.h"
#include "platform/PlatMessageBox.h"
#include "resources/AppIcon.h"

#include <GL/gl.h>
#include <GL/glu.h>

int g_setupWidth = 0;
int g_setupHeight = 0;
unsigned char g_setupFullscreen = 0;
int g_setupDesktop = 0;
int g_fullscreenRequest = 0;

bool changeDisplayMode(int width, int height, int bits)
{
    return plat::switchDisplayMode(width, height, bits);
}

void fitPicture(GlWindow* window, int drawWidth, int drawHeight)
{
    window->m_drawWidth = drawWidth;
    window->m_drawHeight = drawHeight;
    window->m_viewX = 0;
    window->m_viewY = 0;
    if (!window->m_fitPicture || drawWidth <= 0 || drawHeight <= 0)
        return;
    // The show is composed for 4:3: the largest such part, centred, at the
    // drawable's own pixels; the rest stays black.
    int width = drawWidth;
    int height = drawHeight;
    if (static_cast<long>(drawWidth) * 3 >= static_cast<long>(drawHeight) * 4)
        width = drawHeight * 4 / 3;
    else
        height = drawWidth * 3 / 4;
    window->m_width = width;
    window->m_height = height;
    window->m_viewX = (drawWidth - width) / 2;
    window->m_viewY = (drawHeight - height) / 2;
}

void placePicture(GlWindow* window)
{
    if (!window->m_fitPicture) {
        reshapeGl(window->m_width, window->m_height);
        return;
    }
    int drawWidth = 0;
    int drawHeight = 0;
    plat::drawableSize(window->m_hWnd, &drawWidth, &drawHeight);
    fitPicture(window, drawWidth, drawHeight);
    reshapeGl(window->m_width, window->m_height);
    glViewport(window->m_viewX, window->m_viewY, window->m_width, window->m_height);
}

bool pictureHasBars(const GlWindow* window)
{
    return window->m_fitPicture &&
           (window->m_width != window->m_drawWidth || window->m_height != window->m_drawHeight);
}

void beginPictureFrame(GlWindow* window)
{
    if (!pictureHasBars(window))
        return;
    // The bars are cleared every frame (a swapped buffer keeps nothing for
    // sure); the show then draws, and clears, inside the picture only.
    GLfloat clear[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear);
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    glClearColor(clear[0], clear[1], clear[2], clear[3]);
    glViewport(window->m_viewX, window->m_viewY, window->m_width, window->m_height);
    glScissor(window->m_viewX, window->m_viewY, window->m_width, window->m_height);
    glEnable(GL_SCISSOR_TEST);
}

int createGlWindow(GlWindow* window)
{
    plat::setPixelFormat(window->m_bitsPerPixel & 0xFF, 24, 8);
    if (window->m_windowWidth <= 0 || window->m_windowHeight <= 0) {
        window->m_windowWidth = window->m_width;
        window->m_windowHeight = window->m_height;
    }
    window->m_width = window->m_windowWidth;
    window->m_height = window->m_windowHeight;

    bool fullscreen = false;
    // Where full-screen modes are only emulated, the compositor would stretch
    // a 4:3 mode over a wide output: the classic modes then show the picture
    // as desktop full screen does, 4:3 with black bars.
    const bool desktop = window->m_fullscreen == 1 && (window->m_desktop || !plat::displayModesAreReal());
    if (window->m_fullscreen == 1 && !desktop) {
        if (changeDisplayMode(window->m_width, window->m_height, window->m_bitsPerPixel)) {
            plat::showCursor(false);
            fullscreen = true;
        } else {
            plat::showMessageBox("Mode Switch Failed.\nRunning In Windowed Mode.", "Error",
                                 plat::BoxIcon::Exclamation);
            window->m_fullscreen = 0;
        }
    }

    window->m_hWnd = desktop ? plat::createDesktopWindow(window->m_title)
                             : plat::createWindow(window->m_title, window->m_width, window->m_height, fullscreen);
    if (!window->m_hWnd)
        return 0;
    plat::setWindowIcon(window->m_hWnd, kAppIconPixels, kAppIconWidth, kAppIconHeight);
    // A toggle is a message to this window: one sent before it existed had no receiver.
    plat::discardToggleSignal();

    window->m_hRC = plat::createContext(window->m_hWnd);
    if (!window->m_hRC) {
        plat::destroyWindow(window->m_hWnd);
        window->m_hWnd = nullptr;
        return 0;
    }
    if (!plat::makeCurrent(window->m_hWnd, window->m_hRC)) {
        plat::deleteContext(window->m_hRC);
        window->m_hRC = nullptr;
        plat::destroyWindow(window->m_hWnd);
        window->m_hWnd = nullptr;
        return 0;
    }

    // Without a wait a fast GPU spins at thousands of frames per second and
    // tears; offline runs must never wait.
    window->m_swapInterval = plat::setSwapInterval(window->m_vsync != 0);

    // The screen saver and display power-saving stay off while the window exists.
    plat::enableScreenSaver(false);
    window->m_quitPosted = 0;
    plat::showWindow(window->m_hWnd);
    window->m_visible = 1;
    if (desktop)
        plat::showCursor(false);
    fitPicture(window, window->m_width, window->m_height);
    placePicture(window);
    if (pictureHasBars(window)) {
        // Black bars from the first frame on, also under the loading frames.
        for (int i = 0; i < 2; ++i) {
            beginPictureFrame(window);
            plat::swapWindow(window->m_hWnd);
        }
        beginPictureFrame(window);
    }
    return 1;
}

int destroyGlWindow(GlWindow* window)
{
    if (window->m_hWnd) {
        plat::makeCurrent(window->m_hWnd, nullptr);
        if (window->m_hRC) {
            plat::deleteContext(window->m_hRC);
            window->m_hRC = nullptr;
        }
        plat::destroyWindow(window->m_hWnd);
        window->m_hWnd = nullptr;
        plat::enableScreenSaver(true);
    }
    if (window->m_fullscreen) {
        if (!window->m_desktop)
            plat::restoreDisplayMode();
        plat::showCursor(true);
    }
    return 1;
}

void reshapeGl(int width, int height)
{
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // A zero-height client area (a window shrunk to its title bar) keeps the aspect finite.
    double aspect = height > 0 ? static_cast<double>(width) / static_cast<double>(height) : 1.0;
    gluPerspective(45.0, aspect, 0.01f, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
