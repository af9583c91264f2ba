// SPDX-License-Identifier: MIT
// The live show as a player: Space pauses and resumes, Left and Right seek
// 10 s back and forward, Home goes back to the beginning; while paused, '.'
// and ',' step one frame (1/60 s) forward and back. While paused the music
// stops and nothing in the show advances; the held picture stays on screen
// and is drawn again whenever the window is exposed; Escape still quits and
// S saves the held picture. While paused, and for 2 s after a seek or a
// movement of the mouse, a thin position bar and "m:ss / m:ss" are drawn at
// the picture's bottom edge: only on screen, never in a screenshot (the back
// buffer gets the clean picture again right after each swap). A click on the
// bar seeks there; dragging along it, the picture follows the pointer (the
// music holds until the button is let go).
#pragma once

#include "show/Demo.h"

#include <GL/gl.h>

#include <cstdint>

struct GlWindow;

const int PLAYER_SEEK_STEP_MS = 10000;
// Seeks replay the show at this rate: fast, and scene, camera and cut cycle
// land as at any other rate.
const int PLAYER_SEEK_FPS = 10;
const int PLAYER_OVERLAY_MS = 2000;
const int PLAYER_KEY_COUNT = 6;
// The bar's strip along the picture's bottom edge, in pixels: its height,
// and the margin left and right of the bar.
const int PLAYER_BAR_HEIGHT = 30;
const int PLAYER_BAR_MARGIN = 8;

// A frame's time from reading the music clock to the screen: the median of
// the last frames' times, in microseconds, so that one or two stalled frames
// (a seek's replay, a swapped-out process) do not move it at all, and a
// lasting change of the frame time shows within three frames. Few: on a busy
// machine the frame time follows the scene, and a longer memory kept the
// picture on the last scene's time, behind or ahead of the sound. For the
// same reason the memory starts again when the scene changes.
const int DISPLAY_LEAD_FRAMES = 5;
struct DisplayLead {
    int64_t m_frameUs[DISPLAY_LEAD_FRAMES];
    int m_count;
    int m_next;
    int64_t m_leadUs;  // the median
};

struct Player {
    bool m_paused;
    bool m_keyDown[PLAYER_KEY_COUNT];  // Space, Left, Right, Home, '.', ',' at the last read
    bool m_buttonDown;          // the left mouse button at the last read
    bool m_dragging;            // pressed on the bar and not let go yet
    bool m_resumeAfterDrag;     // the show played when the drag began
    int m_dragMs;               // where the drag last sought
    bool m_cursorShown;         // full screen: the pointer shows while the bar does
    int64_t m_overlayUntilMs;   // monotonic time until which the bar shows
    GLuint m_heldTexture;       // the last picture, clean, while the bar shows
    int m_heldWidth;            // its texture's size (powers of two)
    int m_heldHeight;
    bool m_held;
    void (*m_pumpEvents)(GlWindow* window);  // for the replay of a seek
    // How long a frame takes from reading the music clock to being shown;
    // the clock shows each frame this far ahead.
    DisplayLead m_displayLead;
    int m_leadScene;  // the scene of the frames m_displayLead holds
    // What each scene's picture cost before the music started (initDemo
    // fills it; zeros: nothing known): how much later or sooner than the
    // last scene's frames the first frame of the next one will be seen.
    int64_t m_sceneDrawUs[SCENE_COUNT];
    // For measuring: every frame carries its music time as a code of black
    // and white cells in the picture's top left corner (see drawTimeMarker).
    bool m_timeMarker;
};

// Notes one more frame's time to the screen and returns the new lead: the
// median of the frames kept, the smaller middle one of an even count.
int64_t noteDisplayLeadUs(DisplayLead* lead, int64_t frameUs);
// Forgets the frames noted so far; the lead holds until the next frame.
void restartDisplayLead(DisplayLead* lead);
// The lead the first frame of scene `to` will take where frames of scene
// `from` took leadUs: longer or shorter by what `to` costs more or less than
// `from` in sceneDrawUs; never below zero.
int64_t nextSceneLeadUs(int64_t leadUs, const int64_t* sceneDrawUs, int from, int to);

void initPlayer(Player* player, void (*pumpEvents)(GlWindow* window), bool timeMarker);
// Once the loop begins or resumes (after the start-up and its replay, a
// seek, a pause): keys pressed and released before have no effect; Escape or
// S still held acts in the next frame; a player key or button still held
// counts as already seen.
void beginPlayerLoop(Player* player);
// Frees the player's GL objects; the context must still be current.
void releasePlayer(Player* player);

// One frame of the playing show, or one pass of a paused one: the frame (or
// the keys), the player's keys, the swap. The shell calls it when no window
// message waits and the window is visible.
void runPlayerPass(GlWindow* window, Player* player);
// The window was exposed or resized: a paused show draws its held picture again.
void redrawPlayer(GlWindow* window, Player* player);

// The music time under a pointer x (pixels from the picture's left edge)
// on a bar across a picture `width` pixels wide.
int playerBarMs(int x, int width);
// The music time of the frame one step (1/60 s) forward or back from ms.
int playerStepMs(int ms, int direction);
// The time marker: TIME_MARKER_BITS cells of TIME_MARKER_CELL pixels, most
// significant bit at the left, white for 1, in two rows that hold the same
// value (a reader takes a value only when both rows agree), along the top
// edge of the picture. It holds the music time in ms the frame was drawn for.
const int TIME_MARKER_BITS = 24;
const int TIME_MARKER_CELL = 8;

// "m:ss / m:ss" for a position and the show's length.
void formatPlayerTime(int positionMs, int lengthMs, char* text, int size);
