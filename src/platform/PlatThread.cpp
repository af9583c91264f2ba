// SPDX-License-Identifier: MIT
#include "platform/PlatThread.h"

#include <SDL.h>

namespace plat {

bool raiseThreadPriority()
{
    // HIGH is a nice level, not a real-time policy: a frame that draws for
    // 30 ms in software must not be able to lock out the rest of the desktop.
    return SDL_SetThreadPriority(SDL_THREAD_PRIORITY_HIGH) == 0;
}

} // namespace plat
