// SPDX-License-Identifier: MIT
// After a swap: waits until the display server has taken the frame, so that
// the time a frame needs to reach the screen can be measured by the caller
// and frames do not queue up in the server behind each other. On X11 one
// round trip (the server has handled the swap's drawing when it answers);
// elsewhere nothing.
#pragma once

#include "platform/PlatWindow.h"

namespace plat {

void waitForDisplayServer(WindowHandle window);

} // namespace plat
