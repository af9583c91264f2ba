// The demo driver: the four entry points the shell calls and the long-lived
// objects of the show, one process-wide pointer each.
//
//   initDemo(window)  once after each window creation, GL context current;
//                     creates every object, starts the music; false makes the
//                     shell quit at once.
//   updateFrame()     once per frame while the window is visible: clock step,
//                     frame time handed out, spins and flash, input (Escape
//                     quits, S takes a screenshot).
//   renderFrame()     right after updateFrame: timeline step, the current
//                     scene's program, closing thresholds; leaves a finished
//                     frame in the back buffer; the shell swaps.
//   shutdownDemo()    once after the loop, GL context still current; deletes
//                     what exists and nulls the pointers.
//
// Offline rendering (--capture, --timedemo; app/OfflineRender): before
// initDemo it sets g_soundOffline (services/CiSound.h), so the CiSound that
// initDemo creates opens no audio device; before each frame k it sets
// g_pSound->m_virtualTimeMs = floor(k * 1000 / fps), which every read of the
// music position in that frame then returns. Nothing in the driver needs to
// know more than that: it reads time only through g_pSound / g_pTimer.
#pragma once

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

// Set from --log before initDemo: switches the log writer on.
extern bool g_logRequested;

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

bool initDemo(GlWindow* window);
void updateFrame();
void renderFrame();
void shutdownDemo();
