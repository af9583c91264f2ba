// SPDX-License-Identifier: MIT
#include "platform/PlatPresent.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

namespace plat {

// XSync flushes the pending requests and blocks until the X server has processed them; a null
// window, a failed query or another windowing system returns at once.
void waitForDisplayServer(WindowHandle window)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(window), &info))
        return;
    if (info.subsystem == SDL_SYSWM_X11 && info.info.x11.display)
        XSync(info.info.x11.display, False);
}

} // namespace plat
