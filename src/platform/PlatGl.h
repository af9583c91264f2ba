// SPDX-License-Identifier: MIT
// Hidden OpenGL context for code that draws without a window on screen:
// the tests and anything else that needs GL before (or without) the real window.
// Compatibility profile, RGBA, double-buffered, 24-bit depth, 8-bit stencil.
// Under SDL_VIDEODRIVER=offscreen this needs no display server at all.
#pragma once

namespace plat {

// Opens a hidden window of the given size with a current GL context.
// Returns false (and prints the reason to stderr) when no context can be made.
bool openHiddenGlContext(int width, int height);
void closeHiddenGlContext();

// Address of a GL entry point (extension functions), or null.
void* glProcAddress(const char* name);
// True when the current context offers the named extension.
bool glExtensionSupported(const char* name);

} // namespace plat
