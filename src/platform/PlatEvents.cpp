// SPDX-License-Identifier: MIT
#include "platform/PlatEvents.h"

#include "platform/PlatInput.h"

#include <SDL.h>
#include <csignal>

namespace {
// Turns SDL's event queue into messages for one window. Each polled event first updates the input
// state, then becomes one message. The signal handler shares only this flag with the rest, and
// peekEvent reports it once the queue is empty.
volatile sig_atomic_t s_togglePending = 0;

void onToggleSignal(int)
{
    s_togglePending = 1;
}

// Reads the window member of the event union, so the caller must check for SDL_WINDOWEVENT first.
bool forWindow(const SDL_Event& event, Uint32 id)
{
    return event.window.windowID == id;
}
}

namespace plat {

void installToggleSignal()
{
    struct sigaction action = {};
    action.sa_handler = onToggleSignal;
    sigemptyset(&action.sa_mask);
    // System calls the signal interrupts are resumed where possible instead of failing with EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGUSR1, &action, nullptr);
}

void discardToggleSignal()
{
    s_togglePending = 0;
}

bool peekEvent(WindowHandle window, Event* event)
{
    // A null window gives id 0, which no SDL window has, so window events then come back as Other.
    Uint32 id = window ? SDL_GetWindowID(static_cast<SDL_Window*>(window)) : 0;
    event->width = 0;
    event->height = 0;
    SDL_Event sdl;
    while (SDL_PollEvent(&sdl)) {
        feedInputEvent(&sdl);
        if (sdl.type == SDL_QUIT) {
            event->kind = EventKind::Close;
            return true;
        }
        if (sdl.type != SDL_WINDOWEVENT || !forWindow(sdl, id)) {
            event->kind = EventKind::Other;
            return true;
        }
        switch (sdl.window.event) {
        case SDL_WINDOWEVENT_CLOSE:
            event->kind = EventKind::Close;
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            event->kind = EventKind::Minimized;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            event->kind = EventKind::Shown;
            // These events carry no size, so it is asked of the window.
            drawableSize(window, &event->width, &event->height);
            return true;
        case SDL_WINDOWEVENT_EXPOSED:
            event->kind = EventKind::Exposed;
            return true;
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            event->kind = EventKind::Resized;
            event->width = sdl.window.data1;
            event->height = sdl.window.data2;
            return true;
        default:
            event->kind = EventKind::Other;
            return true;
        }
    }
    // The flag does not count: three signals before this point give one toggle.
    if (s_togglePending) {
        s_togglePending = 0;
        event->kind = EventKind::ToggleFullscreen;
        return true;
    }
    return false;
}

void waitEvent(int timeoutMs)
{
    // The null pointer leaves the event queued for peekEvent to take.
    if (!s_togglePending)
        SDL_WaitEventTimeout(nullptr, timeoutMs);
}

} // namespace plat
