// SPDX-License-Identifier: MIT
// The choreography of the show: a fixed table of time windows on the music
// position, each a one-shot camera cut or scene switch, tested in every frame
// render; the two closing thresholds (fade-out, quit); and the driver values
// that the cuts drive (flash, portrait cycle, spin speeds and angles).
// Everything here is a function of the music positions handed in, so the
// firing can be exercised without a window or a sound device.
//
// A frame that comes too late to see a window (a stall, a slow offline rate)
// still fires its event: every window that lies wholly between the previous
// frame's position and this one's counts as hit by this frame. Those caught
// up fire first, in the order a steady 60 fps run fired them; the windows
// that hold the frame's position fire after them in index order, whatever the
// clock. Replays and seeks rely on the order being a function of the frame
// times alone.
#pragma once

#include "services/ShowLength.h"

class CiScene;
class CiFaderGL;

enum CiTimelineKind { TIMELINE_CUT, TIMELINE_SWITCH };

// One event: fires in the first frame whose position lies strictly between
// m_start and m_end (or from m_start on, when m_inclusiveStart is set), or in
// the first frame that has passed over the whole window since the one before.
struct CiTimelineEvent {
    int m_index;
    int m_kind;
    int m_start;
    int m_end;
    int m_scene;  // scene slot of a switch; -1 for a cut
    bool m_inclusiveStart;
};

const int TIMELINE_FLAG_COUNT = 4096;
const int TIMELINE_EVENT_COUNT = 301;
const int TIMELINE_SCENE_COUNT = 15;
const int TIMELINE_FADE_OUT_AFTER_MS = 229999;
const int TIMELINE_QUIT_AFTER_MS = SHOW_END_MS - 1;

// The table in ascending event index (0..301, no 298): the order of firing
// among the windows that one frame of a steady 60 fps run reaches first.
extern const CiTimelineEvent g_timelineEvents[TIMELINE_EVENT_COUNT];

extern int g_timelineMs;
// Position of the previous timeline step, valid once a step has run since the
// flags were last cleared; the first frame of a show catches nothing up.
extern int g_timelinePreviousMs;
extern bool g_timelineHasPrevious;
extern int g_eventFired[TIMELINE_FLAG_COUNT];
extern int g_currentScene;
extern float g_flash;
extern int g_cutCycle;
extern float g_spinSpeed[3];
extern float g_spinAngle[3];

bool timelineWindowContains(const CiTimelineEvent& event, int timeMs);

// True when every position of the window lies after afterMs and before
// beforeMs: a frame at beforeMs that follows one at afterMs has passed the
// whole window.
bool timelineWindowBetween(const CiTimelineEvent& event, int afterMs, int beforeMs);

// True when a frame at timeMs hits the event's window: it contains timeMs, or
// (when there was a previous frame) it lies wholly between the two frames.
bool timelineEventDue(const CiTimelineEvent& event, bool hasPrevious, int previousMs, int timeMs);

// The first position of the next scene switch that has not fired and whose
// window begins after afterMs, with its scene in *pScene; -1 when none is
// left. The live clock looks ahead with it: the first frame of a scene that
// draws slower or faster than the one before reaches the screen later or
// sooner than the old scene's frames did.
int nextSceneSwitchMs(int afterMs, int* pScene);

// Clears the one-shot flags and forgets the previous frame's position; every
// event can fire again (new start of the show).
void clearTimelineFlags();

// Scene switch e: scene s becomes current at its first camera, whose tracks
// restart, under a fade from black. Does nothing once e has fired.
void switchScene(int e, int s, CiScene* const* scenes, CiFaderGL* pFader);

// Camera cut e: the current scene moves on to its next camera, whose tracks
// restart; the flash is set, the portrait cycle advances, the spins reverse.
void cutCamera(int e, CiScene* const* scenes);

// First step of a frame render: remembers the position and fires every event
// that is due and has not fired. Those whose window lies wholly between the
// previous frame's position and this one (caught up) go first, ordered by the
// first frame of a steady 60 fps run (frame k at floor(k * 1000 / 60) ms)
// that lies in the window, then by event index; those whose window holds the
// position follow in event index order.
void timelineStep(int timeMs, CiScene* const* scenes, CiFaderGL* pFader);

// Last step of a frame render: starts the fade to black past the fade-out
// threshold; true once the show should end.
bool timelineEndStep(int timeMs, CiFaderGL* pFader);

// Advances the spin angles and lets the flash decay by one frame's time.
void timelineAdvance(float deltaMs);
