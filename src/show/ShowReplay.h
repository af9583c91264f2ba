// SPDX-License-Identifier: MIT
// Starting the show part-way (--start-at) and seeking: the frames before the
// target are played from music time 0 on a virtual clock, each one updated
// as usual but not drawn (updateShowFrame: no GL call), so the show reaches
// the target in exactly the state that playing it from 0 at the same frame
// rate gives (scene and camera, tracks, cuts, spins, flash, fades, effect
// phases, every random draw in order). Only the last of them is drawn, unseen,
// so that the next frame inherits the GL state a drawn frame leaves. That is
// enough because every frame starts with a full clear and nothing reads the
// framebuffer back into the show's state.
#pragma once

#include <cstdint>

struct GlWindow;
struct DemoSettings;

// A run that never ends by itself stops past this music time.
const int64_t REPLAY_GUARD_MS = 240000;

// Called by initDemo right before the music starts: replays frames 0 up to
// (not including) firstFrameAt(m_startAtMs, m_replayFps) of `settings` (the
// capture's rate offline, 60 live), fewer when the show quits first, taking
// the window's events through m_pumpEvents before each frame, and sets the
// music to start at m_startAtMs. Returns the number of frames replayed.
int64_t replayToStart(GlWindow* window, const DemoSettings& settings);

// Plays frames [first, end) of an `fps` clock unseen, taking the window's
// events through pumpEvents (may be null) before each; stops early when the
// show quits. Keys have no effect. Returns the number of frames played.
int64_t replayFrames(GlWindow* window, void (*pumpEvents)(GlWindow*), int64_t first, int64_t end, int fps);

// Moves the running show to music time `targetMs` (below 0 means 0) in the
// state that playing it from the beginning gives: forward it replays the
// frames in between, back it first returns to the state after the start-up
// (ShowStart) and replays from 0, at `fps` either way. The music continues
// from targetMs, or stays paused there when it was paused. Logs the seek;
// returns where it landed, or -1 when there is no show.
int seekShow(GlWindow* window, void (*pumpEvents)(GlWindow*), int targetMs, int fps);
