// SPDX-License-Identifier: MIT
#include "platform/PlatMessageBox.h"

#include <SDL.h>
#include <cstdio>
#include <cstring>

namespace {
// Shows a message in a dialog when a display seems reachable, and otherwise prints it to stderr.
// This flag forces stderr.
bool s_toStderr = false;

bool displayReachable()
{
    const char* driver = SDL_GetCurrentVideoDriver();
    // A running video driver decides alone; the environment counts only before video has started.
    if (driver)
        return std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0;
    const char* wanted = SDL_getenv("SDL_VIDEODRIVER");
    if (wanted && (std::strcmp(wanted, "offscreen") == 0 || std::strcmp(wanted, "dummy") == 0))
        return false;
    return SDL_getenv("DISPLAY") != nullptr || SDL_getenv("WAYLAND_DISPLAY") != nullptr;
}
}

namespace plat {

void setMessageBoxesToStderr(bool toStderr)
{
    s_toStderr = toStderr;
}

void showMessageBox(const char* text, const char* caption, BoxIcon icon)
{
    if (!s_toStderr && displayReachable()) {
        Uint32 flags = icon == BoxIcon::Error ? SDL_MESSAGEBOX_ERROR : SDL_MESSAGEBOX_WARNING;
        // A box that fails to open falls through to stderr, so the text still appears.
        if (SDL_ShowSimpleMessageBox(flags, caption, text, nullptr) == 0)
            return;
    }
    std::fprintf(stderr, "%s: %s\n", caption, text);
}

} // namespace plat
