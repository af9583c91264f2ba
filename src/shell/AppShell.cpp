// SPDX-License-Identifier: MIT
#include "shell/AppShell.h"

#include "show/Demo.h"
#include "shell/Player.h"
#include "shell/ShellWindow.h"
#include "render/CiTexManagerGL.h"
#include "capture/OfflineRender.h"
#include "capture/SplitCapture.h"
#include "platform/PlatMemory.h"
#include "platform/PlatMessageBox.h"
#include "platform/PlatSetupDialog.h"
#include "platform/PlatThread.h"
#include "resources/AppIcon.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {
const char kSetupText[] = "ostravelle \nb_r_i_n_n_h_a_l_d_t\nquarrow tavvel mensk";
const char* const kSetupEntries[] = {"640x480", "800x600", "1024x768", "desktop"};

void fillWindowRecord(GlWindow* window, AppInfo* app)
{
    std::memset(window, 0, sizeof(*window));
    std::snprintf(app->m_className, sizeof(app->m_className), "%s", "OpenGL");
    window->m_pApp = app;
    std::snprintf(window->m_title, sizeof(window->m_title), "%s", "Ostravelle");
    window->m_width = g_setupWidth;
    window->m_height = g_setupHeight;
    window->m_windowWidth = g_setupWidth;
    window->m_windowHeight = g_setupHeight;
    window->m_bitsPerPixel = 32;
    window->m_fullscreen = g_setupFullscreen;
    window->m_desktop = g_setupDesktop;
}
}

void applySetupChoice(int entry, bool fullscreen)
{
    switch (entry) {
    case 0:
        g_setupWidth = 640;
        g_setupHeight = 480;
        break;
    case 1:
        g_setupWidth = 800;
        g_setupHeight = 600;
        break;
    case 2:
        g_setupWidth = 1024;
        g_setupHeight = 768;
        break;
    default:
        break;
    }
    g_setupFullscreen = fullscreen ? 1 : 0;
    // The desktop entry is full screen whatever the check box says.
    g_setupDesktop = entry == 3 ? 1 : 0;
    if (g_setupDesktop)
        g_setupFullscreen = 1;
}

int runSetupDialog()
{
    plat::SetupDialogDesc desc;
    desc.title = "Ostravelle";
    desc.text = kSetupText;
    desc.entries = kSetupEntries;
    desc.entryCount = 4;
    desc.selected = 2;
    desc.checkLabel = "fullscreen";
    desc.checked = true;
    desc.okLabel = "afrocke";
    desc.cancelLabel = "nah huus jon";
    desc.iconRgba = kAppIconPixels;
    desc.iconWidth = kAppIconWidth;
    desc.iconHeight = kAppIconHeight;
    plat::DialogResult result = plat::runSetupDialog(&desc);
    if (result == plat::DialogResult::Failed)
        return -1;
    if (result == plat::DialogResult::Cancelled)
        return 1;
    applySetupChoice(desc.selected, desc.checked);
    return 0;
}

bool handleWindowEvent(GlWindow* window, const plat::Event& event)
{
    switch (event.kind) {
    case plat::EventKind::Close:
        requestQuit(window);
        return true;
    case plat::EventKind::Minimized:
        window->m_visible = 0;
        return true;
    case plat::EventKind::Shown:
    case plat::EventKind::Resized:
        window->m_visible = 1;
        if (window->m_fitPicture) {
            placePicture(window);
            // Screenshots follow the picture where the resize put it.
            if (g_pTexManager) {
                g_pTexManager->m_screenX = window->m_viewX;
                g_pTexManager->m_screenY = window->m_viewY;
                g_pTexManager->m_screenWidth = window->m_width;
                g_pTexManager->m_screenHeight = window->m_height;
            }
        } else {
            reshapeGl(event.width, event.height);
        }
        return true;
    case plat::EventKind::Exposed:
        return true;
    case plat::EventKind::ToggleFullscreen:
        // The loop ends, the demo is torn down and the window made again in the
        // other mode; g_keepRunning stays set.
        g_fullscreenRequest = g_fullscreenRequest == 1 ? 0 : 1;
        window->m_quitPosted = 1;
        return true;
    case plat::EventKind::Other:
        break;
    }
    return false;
}

bool runLoopPass(GlWindow* window, Player* player)
{
    if (window->m_quitPosted) {
        window->m_quitPosted = 0;
        return false;
    }
    plat::Event event;
    if (plat::peekEvent(window->m_hWnd, &event)) {
        handleWindowEvent(window, event);
        if (player && (event.kind == plat::EventKind::Exposed || event.kind == plat::EventKind::Shown ||
                       event.kind == plat::EventKind::Resized))
            redrawPlayer(window, player);
        return true;
    }
    if (window->m_visible && player) {
        runPlayerPass(window, player);
    } else if (window->m_visible) {
        updateFrame();
        renderFrame();
        plat::swapWindow(window->m_hWnd);
    } else {
        plat::waitEvent(100);
    }
    return true;
}

namespace {

// The live show's event pump while it replays the frames before --start-at:
// Escape, closing and the toggle keep working.
void pumpWindowEvents(GlWindow* window)
{
    plat::Event event;
    while (plat::peekEvent(window->m_hWnd, &event))
        handleWindowEvent(window, event);
}

CaptureSettings captureSettings(const Options& options)
{
    CaptureSettings settings;
    settings.m_path = options.capturePath;
    settings.m_timedemo = options.timedemo;
    settings.m_fps = options.fps;
    settings.m_stopAtMs = options.stopAtMs;
    settings.m_startAtMs = options.startAtMs;
    settings.m_log = options.log;
    settings.m_seedGiven = options.seedGiven;
    settings.m_seed = options.seed;
    settings.m_crf = options.crf;
    settings.m_preset = options.preset;
    settings.m_silent = false;
    settings.m_chartPath = options.chartPath;
    return settings;
}

SplitSettings splitSettings(const Options& options, const CaptureSettings* capture)
{
    return SplitSettings{capture, options.width, options.height, options.segments, options.segment};
}

int runOfflineApp(const Options& options, GlWindow* window)
{
    plat::setMessageBoxesToStderr(true);
    g_keepRunning = 1;
    window->m_fullscreen = 0;
    if (createGlWindow(window) != 1) {
        plat::showMessageBox("Error Creating OpenGL Window", "Error", plat::BoxIcon::Exclamation);
        return 1;
    }
    const CaptureSettings settings = captureSettings(options);
    const int status = options.segments > 0 ? renderSegment(splitSettings(options, &settings), window)
                                            : runOffline(settings, window);
    destroyGlWindow(window);
    return status;
}

} // namespace

int runSplitTool(const Options& options)
{
    const CaptureSettings settings = captureSettings(options);
    return options.plan ? printSplitPlan(splitSettings(options, &settings))
                        : joinSegments(splitSettings(options, &settings));
}

int runApp(const Options& options)
{
    // From the start, so that a toggle sent too early cannot end the process.
    plat::installToggleSignal();
    bool offline = options.capturePath || options.timedemo;

    // One display connection serves the dialog and every window after it: a
    // second connection, opened after the dialog, can fail on a busy machine.
    AppInfo app;
    std::snprintf(app.m_className, sizeof(app.m_className), "%s", "OpenGL");
    // Without a display nothing could show a box: videoInit has said why in
    // one line on stderr. The desktop knows the window by the program's name,
    // whatever the window class is called inside.
    if (!plat::videoInit("ostravelle"))
        return 1;

    if (options.modeGiven) {
        g_setupWidth = options.width;
        g_setupHeight = options.height;
        g_setupFullscreen = options.fullscreen && !offline ? 1 : 0;
        g_setupDesktop = options.desktop ? 1 : 0;
    } else {
        int dialog = runSetupDialog();
        if (dialog != 0)
            plat::videoQuit();
        if (dialog == 1)
            return 0;
        if (dialog != 0) {
            std::fprintf(stderr, "ostravelle: the setup dialog cannot be shown; --mode WxH skips it\n");
            return 1;
        }
    }

    GlWindow window;
    fillWindowRecord(&window, &app);

    if (offline) {
        int status = runOfflineApp(options, &window);
        plat::videoQuit();
        return status;
    }

    // Offline runs keep the record's 0: they never wait for a refresh.
    window.m_vsync = options.vsync ? 1 : 0;
    // A live picture keeps the show's 4:3 in any window, with black bars.
    window.m_fitPicture = 1;

    // A restart after a full-screen toggle starts at the same music time again.
    DemoSettings demo = defaultDemoSettings();
    demo.m_log = options.log;
    demo.m_startAtMs = options.startAtMs;
    demo.m_replayFps = 60;
    demo.m_pumpEvents = pumpWindowEvents;
    demo.m_audioOffsetMs = options.audioOffsetMs;
    Player player;
    // Measurements of the picture against the heard sound read the frame's
    // music time from the screen (bench/av_sync_bench.sh).
    const char* marker = std::getenv("OSTRAVELLE_TIME_MARKER");
    const bool timeMarker = marker && std::strcmp(marker, "1") == 0;
    initPlayer(&player, pumpWindowEvents, timeMarker);

    // Each frame is drawn for the music heard when it reaches the screen; a
    // frame that another program preempts after the clock read arrives late,
    // off the beat (with both cores of a 2-core machine busy, the raise took
    // the frames past 17 ms from about 50 a minute to under 10). Raised
    // before the show's GL context, so that the renderer's own threads (a
    // software rasterizer's) start with it too where they can.
    plat::raiseThreadPriority();

    int status = 0;
    g_keepRunning = 1;
    g_fullscreenRequest = window.m_fullscreen;
    do {
        window.m_fullscreen = g_fullscreenRequest;
        // Desktop full screen toggles with a 1024x768 window.
        if (window.m_desktop) {
            window.m_windowWidth = 1024;
            window.m_windowHeight = 768;
        }
        if (createGlWindow(&window) != 1) {
            plat::showMessageBox("Error Creating OpenGL Window", "Error", plat::BoxIcon::Exclamation);
            g_keepRunning = 0;
            status = 1;
            break;
        }
        initPlayer(&player, pumpWindowEvents, timeMarker);
        if (!initDemo(&window, demo, player.m_sceneDrawUs)) {
            requestQuit(&window);
        } else {
            beginPlayerLoop(&player);
            while (runLoopPass(&window, &player)) {
            }
        }
        releasePlayer(&player);
        shutdownDemo();
        destroyGlWindow(&window);
        // Every full-screen toggle tears the whole show down and builds it
        // again: without this the freed show stays resident and the process
        // grows by megabytes over the first toggles.
        plat::releaseFreedMemory();
    } while (g_keepRunning);

    plat::videoQuit();
    return status;
}
