// SPDX-License-Identifier: MIT
#include "platform/PlatWindow.h"

#include <SDL.h>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
bool s_haveMode = false;
SDL_DisplayMode s_mode;

bool modeMatches(const SDL_DisplayMode& mode, int width, int height, int bits)
{
    if (mode.w != width || mode.h != height)
        return false;
    // A 32-bit request is satisfied by 24 colour bits stored in 4 bytes.
    return static_cast<int>(SDL_BITSPERPIXEL(mode.format)) == bits ||
           static_cast<int>(SDL_BYTESPERPIXEL(mode.format)) * 8 == bits;
}
}

namespace plat {

const char* videoDriverOrder(const char* x11Display, const char* waylandDisplay, const char* sessionType)
{
    const bool haveX11 = x11Display && *x11Display;
    // A Wayland session runs X11 programs through a compatibility server that
    // emulates and scales; there the program's own window is a native one.
    // Without WAYLAND_DISPLAY the session's default socket is tried.
    const bool wayland =
        (waylandDisplay && *waylandDisplay) || (sessionType && std::strcmp(sessionType, "wayland") == 0);
    if (wayland)
        return haveX11 ? "wayland,x11" : "wayland";
    return haveX11 ? "x11" : nullptr;
}

bool videoInit(const char* appId)
{
    // SDL reads both from the environment when video starts; a value the
    // user set stays.
    setenv("SDL_VIDEO_X11_WMCLASS", appId, 0);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", appId, 0);
    // SDL 2.26 never releases the title-bar library's toplevel when it
    // destroys a window: the compositor's next configure of that toplevel
    // (focus moving to the next window, after the setup dialog or a
    // full-screen toggle) calls back into the freed window. Its plain
    // xdg-shell windows are released properly; decorations then come from
    // the compositor where it draws them. A hint set in the environment wins.
    SDL_version linked;
    SDL_GetVersion(&linked);
    if (linked.major == 2 && linked.minor <= 26)
        SDL_SetHint(SDL_HINT_VIDEO_WAYLAND_ALLOW_LIBDECOR, "0");
    const char* x11 = SDL_getenv("DISPLAY");
    const char* wayland = SDL_getenv("WAYLAND_DISPLAY");
    const bool haveX11 = x11 && *x11;
    const bool haveWayland = wayland && *wayland;
    // Without a display SDL would fall back to its offscreen driver and run the
    // show where nobody can see it: only a real display will do, unless the
    // caller chose a driver (tests and offline rendering choose "offscreen").
    // Only the displays the environment names are tried: with none, SDL would
    // fail all the same, after the Wayland library's own complaints on stderr.
    if (!SDL_getenv("SDL_VIDEODRIVER")) {
        const char* order = videoDriverOrder(x11, wayland, SDL_getenv("XDG_SESSION_TYPE"));
        if (!order) {
            std::fprintf(stderr, "ostravelle: no display: neither DISPLAY nor WAYLAND_DISPLAY is set "
                                 "(--capture and --timedemo need none)\n");
            return false;
        }
        SDL_SetHint(SDL_HINT_VIDEODRIVER, order);
    }
    // A display server that is starting up or busy can refuse a connection
    // for a moment; one that is named gets a few seconds.
    const bool named = haveX11 || haveWayland;
    for (int attempt = 0;; ++attempt) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) == 0)
            return true;
        if (!named || attempt == 10)
            break;
        SDL_Delay(300);
    }
    if (const char* driver = SDL_getenv("SDL_VIDEODRIVER"))
        std::fprintf(stderr, "ostravelle: the video driver '%s' cannot start: %s\n", driver, SDL_GetError());
    else
        std::fprintf(stderr, "ostravelle: cannot open the display %s: %s\n",
                     haveWayland ? wayland : haveX11 ? x11 : "wayland-0", SDL_GetError());
    return false;
}

void videoQuit()
{
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void setPixelFormat(int colourBits, int depthBits, int stencilBits)
{
    int channel = colourBits >= 24 ? 8 : colourBits / 3;
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, channel);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, stencilBits);
}

bool switchDisplayMode(int width, int height, int bits)
{
    s_haveMode = false;
    int count = SDL_GetNumDisplayModes(0);
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(0, i, &mode) == 0 && modeMatches(mode, width, height, bits)) {
            s_mode = mode;
            s_haveMode = true;
            return true;
        }
    }
    return false;
}

bool displayModesAreReal()
{
    // A Wayland compositor only pretends to switch: it scales the window's
    // buffer to fill the output, whatever its shape.
    const char* driver = SDL_GetCurrentVideoDriver();
    return !driver || std::strcmp(driver, "wayland") != 0;
}

void restoreDisplayMode()
{
    s_haveMode = false;
}

WindowHandle createWindow(const char* title, int width, int height, bool fullscreen)
{
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (fullscreen)
        flags |= SDL_WINDOW_FULLSCREEN | SDL_WINDOW_BORDERLESS;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    SDL_Window* window = SDL_CreateWindow(title, 0, 0, width, height, flags);
    if (!window)
        return nullptr;
    if (fullscreen && s_haveMode && SDL_SetWindowDisplayMode(window, &s_mode) != 0) {
        SDL_DestroyWindow(window);
        return nullptr;
    }
    return window;
}

WindowHandle createDesktopWindow(const char* title)
{
    SDL_DisplayMode desktop;
    if (SDL_GetDesktopDisplayMode(0, &desktop) != 0)
        return nullptr;
    const Uint32 flags =
        SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_ALLOW_HIGHDPI;
    return SDL_CreateWindow(title, 0, 0, desktop.w, desktop.h, flags);
}

void destroyWindow(WindowHandle window)
{
    if (window)
        SDL_DestroyWindow(static_cast<SDL_Window*>(window));
}

void showWindow(WindowHandle window)
{
    SDL_ShowWindow(static_cast<SDL_Window*>(window));
    SDL_RaiseWindow(static_cast<SDL_Window*>(window));
}

unsigned windowId(WindowHandle window)
{
    return window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
}

void drawableSize(WindowHandle window, int* width, int* height)
{
    SDL_GL_GetDrawableSize(static_cast<SDL_Window*>(window), width, height);
}

bool pointerPosition(WindowHandle window, int* x, int* y)
{
    SDL_Window* sdlWindow = static_cast<SDL_Window*>(window);
    if (!sdlWindow || SDL_GetMouseFocus() != sdlWindow)
        return false;
    int px = 0, py = 0, width = 0, height = 0, drawWidth = 0, drawHeight = 0;
    SDL_GetMouseState(&px, &py);
    SDL_GetWindowSize(sdlWindow, &width, &height);
    SDL_GL_GetDrawableSize(sdlWindow, &drawWidth, &drawHeight);
    if (width <= 0 || height <= 0)
        return false;
    // Window points to drawable pixels (more of them on HiDPI screens).
    *x = px * drawWidth / width;
    *y = drawHeight - 1 - py * drawHeight / height;
    return true;
}

void setWindowIcon(WindowHandle window, const unsigned char* rgba, int width, int height)
{
    if (!window || !rgba)
        return;
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height,
                                                              32, width * 4, SDL_PIXELFORMAT_ABGR8888);
    if (!surface)
        return;
    SDL_SetWindowIcon(static_cast<SDL_Window*>(window), surface);
    SDL_FreeSurface(surface);
}

ContextHandle createContext(WindowHandle window)
{
    return SDL_GL_CreateContext(static_cast<SDL_Window*>(window));
}

bool makeCurrent(WindowHandle window, ContextHandle context)
{
    return SDL_GL_MakeCurrent(static_cast<SDL_Window*>(window), context) == 0;
}

void deleteContext(ContextHandle context)
{
    if (context)
        SDL_GL_DeleteContext(context);
}

void swapWindow(WindowHandle window)
{
    SDL_GL_SwapWindow(static_cast<SDL_Window*>(window));
}

int setSwapInterval(bool waitForRefresh)
{
    if (!waitForRefresh)
        SDL_GL_SetSwapInterval(0);
    else if (SDL_GL_SetSwapInterval(-1) != 0)
        SDL_GL_SetSwapInterval(1);
    return SDL_GL_GetSwapInterval();
}

void showCursor(bool show)
{
    SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void enableScreenSaver(bool enable)
{
    if (enable)
        SDL_EnableScreenSaver();
    else
        SDL_DisableScreenSaver();
}

WindowHandle currentGlWindow()
{
    return SDL_GL_GetCurrentWindow();
}

} // namespace plat
