// SPDX-License-Identifier: MIT
// The setup dialog driven by keys: Escape quits without touching the setup
// values, Enter starts with the defaults (1024x768, full screen).
#include "shell/AppShell.h"
#include "shell/ShellWindow.h"

#include <SDL.h>
#include <gtest/gtest.h>

namespace {
void pushKey(SDL_Keycode key)
{
    SDL_Event event = {};
    event.type = SDL_KEYDOWN;
    event.key.state = SDL_PRESSED;
    event.key.keysym.sym = key;
    event.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    SDL_PushEvent(&event);
}

class ShellDialog : public ::testing::Test {
protected:
    // Keeps the event queue alive across the dialog's own start and stop.
    void SetUp() override { ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS), 0); }
    void TearDown() override { SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS); }
};
}

TEST_F(ShellDialog, EscapeQuitsAndKeepsTheSetupValues)
{
    g_setupWidth = 0;
    g_setupHeight = 0;
    g_setupFullscreen = 0;
    pushKey(SDLK_ESCAPE);
    EXPECT_EQ(runSetupDialog(), 1);
    EXPECT_EQ(g_setupWidth, 0);
    EXPECT_EQ(g_setupHeight, 0);
    EXPECT_EQ(g_setupFullscreen, 0);
}

TEST_F(ShellDialog, EnterStartsWithTheDefaults)
{
    g_setupWidth = 0;
    g_setupHeight = 0;
    g_setupFullscreen = 0;
    pushKey(SDLK_RETURN);
    EXPECT_EQ(runSetupDialog(), 0);
    EXPECT_EQ(g_setupWidth, 1024);
    EXPECT_EQ(g_setupHeight, 768);
    EXPECT_EQ(g_setupFullscreen, 1);
}

TEST_F(ShellDialog, ClosingTheDialogQuits)
{
    SDL_Event quit = {};
    quit.type = SDL_QUIT;
    SDL_PushEvent(&quit);
    EXPECT_EQ(runSetupDialog(), 1);
}
