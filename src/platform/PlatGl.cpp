// SPDX-License-Identifier: MIT
#include "platform/PlatGl.h"

#include <SDL.h>
#include <cstdio>

namespace {
// Keeps one hidden window and its GL context for the whole process. Opening starts the video
// subsystem, then makes the window, then the context, and undoes the finished steps when a later
// one fails; closing goes in reverse. Both pointers are null while nothing is open, so a second
// close does nothing.
SDL_Window* s_hiddenWindow = nullptr;
SDL_GLContext s_hiddenContext = nullptr;
}

namespace plat {

bool openHiddenGlContext(int width, int height)
{
    // An open context is kept as it is: the new size is ignored and the context is not made
    // current again.
    if (s_hiddenContext)
        return true;
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "GL context: %s\n", SDL_GetError());
        return false;
    }
    // The attributes must be set before the window is created, since SDL chooses its pixel format
    // from them.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    s_hiddenWindow = SDL_CreateWindow("gl", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                      width, height, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
    if (!s_hiddenWindow) {
        std::fprintf(stderr, "GL context: %s\n", SDL_GetError());
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    s_hiddenContext = SDL_GL_CreateContext(s_hiddenWindow);
    if (!s_hiddenContext) {
        std::fprintf(stderr, "GL context: %s\n", SDL_GetError());
        SDL_DestroyWindow(s_hiddenWindow);
        // Left set, this would make closeHiddenGlContext destroy the window twice.
        s_hiddenWindow = nullptr;
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return false;
    }
    SDL_GL_MakeCurrent(s_hiddenWindow, s_hiddenContext);
    return true;
}

void closeHiddenGlContext()
{
    if (s_hiddenContext)
        SDL_GL_DeleteContext(s_hiddenContext);
    if (s_hiddenWindow)
        SDL_DestroyWindow(s_hiddenWindow);
    // SDL counts subsystem starts, so this quit must match the one start of a successful open.
    if (s_hiddenContext || s_hiddenWindow)
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    s_hiddenContext = nullptr;
    s_hiddenWindow = nullptr;
}

void* glProcAddress(const char* name)
{
    return SDL_GL_GetProcAddress(name);
}

bool glExtensionSupported(const char* name)
{
    return SDL_GL_ExtensionSupported(name) == SDL_TRUE;
}

} // namespace plat
