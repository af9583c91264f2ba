// SPDX-License-Identifier: MIT
// The show: the demo driver with the four entry points the shell (or the
// capture) calls, the long-lived objects of the show, one process-wide
// pointer each, the timeline, the scene programs and the replay to a start
// time. It may use render/, effects/, scene/, assets/, services/ and
// platform/; it never includes the shell or the capture: what a run asks for
// arrives in DemoSettings, and the window's events during a replay are taken
// by a pump handed over in it.
//
//   initDemo(window, settings, sceneDrawUs)
//                     once after each window creation, GL context current;
//                     creates every object, starts the music; false makes the
//                     shell quit at once. A live show fills sceneDrawUs (if
//                     given, SCENE_COUNT entries) with what each scene's
//                     picture cost before the music started.
//   updateFrame()     once per frame while the window is visible: clock step,
//                     frame time handed out, spins and flash, input (Escape
//                     quits, S asks for a screenshot).
//   renderFrame()     right after updateFrame: timeline step, the current
//                     scene's program, closing thresholds; leaves a finished
//                     frame in the back buffer and takes the screenshot S
//                     asked for from it; the shell swaps.
//   shutdownDemo()    once after the loop, GL context still current; deletes
//                     what exists and nulls the pointers.
//
// Offline rendering (--capture, --timedemo; capture/OfflineRender) starts
// the show with DemoSettings::m_offline, so the CiSound that initDemo creates
// opens no audio device; before each frame k it sets
// g_pSound->m_virtualTimeMs = floor(k * 1000 / fps), which every read of the
// music position in that frame then returns. Nothing in the driver needs to
// know more than that: it reads time only through g_pSound / g_pTimer.
#pragma once

#include <cstdint>

class CiLog;
class CiDirectInput;
class CiTexManagerGL;
class CiTextureFontGL;
class CiRendererGL;
class CiScene;
class CiLoaderMaster;
class CiSound;
class CiTimer;
struct GlWindow;

const int SCENE_COUNT = 15;

extern CiLog* g_pLog;
extern CiDirectInput* g_pInput;
extern CiTexManagerGL* g_pTexManager;
extern CiTextureFontGL* g_pFont;
extern CiRendererGL* g_pRenderer;
extern CiScene* g_scenes[SCENE_COUNT];
extern CiLoaderMaster* g_pLoaderMaster;
extern CiSound* g_pSound;
extern CiTimer* g_pTimer;

// What one run of the show asks for, handed to initDemo by whoever starts
// it (the live shell, again after every full-screen toggle, or the capture).
struct DemoSettings {
    bool m_log = false;          // the log writer writes LogFile.txt
    bool m_offline = false;      // a virtual music clock: no audio device
    bool m_seedGiven = false;    // m_seed replaces the calendar seed of the TV noise
    uint32_t m_seed = 0;
    int m_startAtMs = 0;         // music time the show starts at (0: the beginning)
    int m_replayFps = 60;        // frame rate of the replay to m_startAtMs
    int m_audioOffsetMs = 0;     // live: the picture follows the music shifted by this
    // Takes the window's waiting events while the frames before the start are
    // replayed: the live show keeps serving closing, Escape and the toggle.
    void (*m_pumpEvents)(GlWindow* window) = nullptr;
};

// The settings of a live run from the beginning, without a log.
DemoSettings defaultDemoSettings();

// What the start-up loads, in load order: each scene slot with the name of
// its file data/<name>.g3d, then the fixed pictures with their texture slots.
struct DemoSceneLoad {
    int m_slot;
    const char* m_name;
};
struct DemoPictureLoad {
    int m_slot;
    const char* m_file;
};
const int DEMO_PICTURE_COUNT = 30;
extern const DemoSceneLoad g_sceneLoads[SCENE_COUNT];
extern const DemoPictureLoad g_pictureLoads[DEMO_PICTURE_COUNT];

// The loading frame after the k-th scene load (k = 0..14): the loading scene
// on white, 0.05 + 0.06 k away, under the letterbox bars. Not presented here.
void drawLoadingFrame(int k);

bool initDemo(GlWindow* window, const DemoSettings& settings, int64_t* sceneDrawUs = nullptr);
void updateFrame();
// The two halves of updateFrame: the clock step with everything the frame
// time moves, and the keys (Escape quits, S asks for one screenshot per
// press: renderFrame takes it, or the caller once the back buffer holds the
// picture).
// A replay runs only the first; a paused show only the second.
void advanceFrameTime();
void handleShowKeys();
// Forgets the presses made and released before the loop begins or resumes
// (during loading, a replay, a seek or a pause): they have no effect. A key
// still held then acts in the next frame as in any frame (S: one screenshot,
// Escape: the end).
void discardEarlyKeys();
void renderFrame();
// renderFrame without its picture: the show changes exactly as it would, and
// no GL call is made. Replays and seeks run frames this way.
void updateShowFrame();
void shutdownDemo();
