#include "shell/ShellWindow.h"

#include "platform/PlatEvents.h"
#include "platform/PlatMessageBox.h"
#include "resources/AppIcon.h"

#include <GL/gl.h>
#include <GL/glu.h>

int g_setupWidth = 0;
int g_setupHeight = 0;
unsigned char g_setupFullscreen = 0;
int g_fullscreenRequest = 0;

bool changeDisplayMode(int width, int height, int bits)
{
    return plat::switchDisplayMode(width, height, bits);
}

int createGlWindow(GlWindow* window)
{
    plat::setPixelFormat(window->m_bitsPerPixel & 0xFF, 24, 8);

    bool fullscreen = false;
    if (window->m_fullscreen == 1) {
        if (changeDisplayMode(window->m_width, window->m_height, window->m_bitsPerPixel)) {
            plat::showCursor(false);
            fullscreen = true;
        } else {
            plat::showMessageBox("Mode Switch Failed.\nRunning In Windowed Mode.", "Error",
                                 plat::BoxIcon::Exclamation);
            window->m_fullscreen = 0;
        }
    }

    window->m_hWnd = plat::createWindow(window->m_title, window->m_width, window->m_height, fullscreen);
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
    reshapeGl(window->m_width, window->m_height);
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
