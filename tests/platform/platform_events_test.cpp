// SPDX-License-Identifier: MIT
// SDL events as the shell sees them: which become close, minimise, restore
// and resize messages of the show's window, and which are left alone.
#include "platform/PlatEvents.h"
#include "platform/PlatWindow.h"
#include "support/TestSupport.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {
// Starts from a zeroed event, so data1 and data2 stay 0 for the kinds that carry no size.
SDL_Event windowEvent(Uint32 id, Uint8 kind, int data1 = 0, int data2 = 0)
{
    SDL_Event event = {};
    event.type = SDL_WINDOWEVENT;
    event.window.windowID = id;
    event.window.event = kind;
    event.window.data1 = data1;
    event.window.data2 = data2;
    return event;
}
}

TEST(PlatformEvents, WindowEventsBecomeShellMessages)
{
    ASSERT_TRUE(ensureGlContext(320, 240));
    plat::WindowHandle window = plat::currentGlWindow();
    Uint32 id = plat::windowId(window);
    // SDL never gives a window the id 0, so a 0 here would mean the lookup failed.
    ASSERT_NE(id, 0u);
    plat::Event event;
    // Creating the window may have queued events of its own; they are taken out first, or the
    // first case would read one of them instead of its own.
    while (plat::peekEvent(window, &event)) {
    }

    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_Event key = {};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_S;
    // Restored and maximised events are pushed with zero data, so their 320 by 240 must come from
    // the window itself, while 800 by 600 can only come from the resize event.
    struct {
        SDL_Event sdl;
        plat::EventKind kind;
        int width, height;
    } cases[] = {
        {windowEvent(id, SDL_WINDOWEVENT_MINIMIZED), plat::EventKind::Minimized, 0, 0},
        {windowEvent(id, SDL_WINDOWEVENT_RESTORED), plat::EventKind::Shown, 320, 240},
        {windowEvent(id, SDL_WINDOWEVENT_MAXIMIZED), plat::EventKind::Shown, 320, 240},
        {windowEvent(id, SDL_WINDOWEVENT_SIZE_CHANGED, 800, 600), plat::EventKind::Resized, 800, 600},
        {windowEvent(id, SDL_WINDOWEVENT_CLOSE), plat::EventKind::Close, 0, 0},
        {windowEvent(id + 100, SDL_WINDOWEVENT_CLOSE), plat::EventKind::Other, 0, 0},  // not ours
        {windowEvent(id, SDL_WINDOWEVENT_FOCUS_LOST), plat::EventKind::Other, 0, 0},
        {quit, plat::EventKind::Close, 0, 0},  // Ctrl+C, SIGTERM
        {key, plat::EventKind::Other, 0, 0},
    };
    for (auto& c : cases) {
        SDL_PushEvent(&c.sdl);
        ASSERT_TRUE(plat::peekEvent(window, &event));
        EXPECT_EQ(event.kind, c.kind) << int(c.sdl.type) << "/" << int(c.sdl.window.event);
        // The same event object serves every case: the close after the resize expects 0, so the
        // 800 by 600 must not linger.
        EXPECT_EQ(event.width, c.width);
        EXPECT_EQ(event.height, c.height);
        // One SDL event gives exactly one message, and the queue is empty for the next case.
        EXPECT_FALSE(plat::peekEvent(window, &event));
    }
}
