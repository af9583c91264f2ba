// SPDX-License-Identifier: MIT
// The shell: the programs' entry points and command lines, the setup dialog,
// the GL window and the outer loop that creates the window, starts the demo,
// runs the message loop, shuts the demo down and destroys the window, again
// after every full-screen toggle; offline runs are handed to the capture.
// It sits on top and may use every other room (capture, inspector, show and
// everything below); nothing includes it. Options are read once here and
// handed down as settings (DemoSettings, CaptureSettings), never parked in
// process-wide variables.
#pragma once

#include "shell/Options.h"
#include "platform/PlatEvents.h"

struct GlWindow;

// The setup dialog: 1 = quit, 0 = go on (g_setup* then hold the choice),
// -1 = no dialog could be shown.
int runSetupDialog();

// Maps the dialog's list entry to g_setupWidth / g_setupHeight (other entries
// leave them as they were) and the check box to g_setupFullscreen.
void applySetupChoice(int entry, bool fullscreen);

// The window's handling of one message; false for messages it leaves to the
// default handling.
bool handleWindowEvent(GlWindow* window, const plat::Event& event);

// One pass of the message loop: a waiting message is taken and handled, else a
// frame is made (or, while minimised, the loop sleeps). False once the quit
// message was taken. With a player the frame is the player's (pause, seek,
// the position bar); exposing the window redraws a paused picture.
struct Player;
bool runLoopPass(GlWindow* window, Player* player = nullptr);

// A split capture's plan or join: no window, no show; returns the status.
int runSplitTool(const Options& options);

// The whole interactive program; returns the process exit status.
int runApp(const Options& options);
