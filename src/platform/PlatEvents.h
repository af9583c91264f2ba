// SPDX-License-Identifier: MIT
// Window messages on SDL2: close requests (window close, Ctrl+C, SIGTERM),
// minimise/restore/resize of one window, and the full-screen toggle that
// arrives as SIGUSR1. Every event read here also updates the keyboard and
// mouse state that PlatInput hands out.
#pragma once

#include "platform/PlatWindow.h"

namespace plat {

// Exposed: the window's content was lost and must be drawn again.
enum class EventKind { Close, Minimized, Shown, Resized, Exposed, ToggleFullscreen, Other };

struct Event {
    EventKind kind;
    int width;  // client size for Shown and Resized
    int height;
};

// Takes the next waiting event that concerns this window (or the whole
// process) without blocking; false when none is waiting.
bool peekEvent(WindowHandle window, Event* event);

// Sleeps until an event arrives or the timeout passes; a toggle signal also
// ends the wait at the next check.
void waitEvent(int timeoutMs);

// SIGUSR1 only sets a flag; peekEvent turns it into ToggleFullscreen.
void installToggleSignal();
// Forgets a toggle that came while no window existed to receive it.
void discardToggleSignal();

} // namespace plat
