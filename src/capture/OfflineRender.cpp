// SPDX-License-Identifier: MIT
// Offline rendering: the steps of a run on the virtual clock. See
// OfflineRender.h.
#include "capture/OfflineRender.h"

#include "capture/FrameReadback.h"
#include "capture/FrameRing.h"
#include "capture/FrameSinks.h"
#include "capture/FrameStats.h"
#include "capture/Segments.h"
#include "capture/ShowSound.h"
#include "capture/TimedemoChart.h"
#include "capture/VideoEncoder.h"
#include "assets/DataPath.h"
#include "platform/PlatEvents.h"
#include "services/CiSound.h"
#include "services/ShowLength.h"
#include "show/Demo.h"
#include "show/DemoTimeline.h"
#include "show/GlWindow.h"
#include "show/ShowReplay.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {
typedef std::chrono::steady_clock Clock;

// What the steps of one run share.
struct OfflineRun {
    const CaptureSettings* settings = nullptr;
    GlWindow* window = nullptr;
    bool capture = false;
    bool video = false;
    int width = 0;
    int height = 0;
    int64_t endMs = 0;
    FrameSpan frames = {0, -1};

    plat::ChildProcess encoder;
    int soundFd = -1;  // the show's sound for ffmpeg, a file without a name
    void (*oldPipeHandler)(int) = SIG_DFL;
    FrameRing ring;
    FrameWriter writer;
    std::thread writerThread;
    FrameReadback readback;

    std::vector<double> frameMs;
    std::vector<int> frameScene;
    int64_t pending = -1;  // frame whose read-back was started and not yet handed over
    int64_t readFailedFrame = -1;
    double seconds = 0.0;
};

void showProgress(const OfflineRun* run, int64_t ms, bool last)
{
    // The part asked for is the whole bar: a --start-at run counts from its
    // first frame, not from the show's beginning.
    const int64_t startMs = virtualFrameMs(run->frames.first, run->settings->m_fps);
    std::fprintf(stderr, "\r%s", formatProgress(ms, startMs, run->endMs).c_str());
    if (last)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

// Starts the show: the start-up replays the frames before --start-at
// (drawing nothing) on the capture's clock.
void startShow(OfflineRun* run)
{
    const CaptureSettings& settings = *run->settings;
    DemoSettings demo = defaultDemoSettings();
    demo.m_log = settings.m_log;
    demo.m_offline = true;
    demo.m_seedGiven = settings.m_seedGiven;
    demo.m_seed = settings.m_seed;
    demo.m_startAtMs = settings.m_startAtMs;
    demo.m_replayFps = settings.m_fps;
    demo.m_pumpEvents = drainOfflineEvents;
    if (!initDemo(run->window, demo))
        requestQuit(run->window);
}

void closeSound(OfflineRun* run)
{
    if (run->soundFd >= 0)
        close(run->soundFd);
    run->soundFd = -1;
}

// Starts ffmpeg once the show has started. False (after one line on stderr)
// when it cannot be started.
bool startVideo(OfflineRun* run)
{
    const CaptureSettings& settings = *run->settings;
    // The video gets the show's own sound: the samples it decodes from the
    // soundtrack, from the first frame's time on, as long as the frames can
    // go (silence after the track). No soundtrack the show can read: no sound.
    const std::string track = std::string(g_dataDir) + SOUND_TRACK_FILE;
    struct stat info;
    const bool readable = g_pSound && g_pSound->m_stream;
    if (!readable && !settings.m_silent)
        std::fprintf(stderr, "ostravelle: %s %s, the video has no sound\n", track.c_str(),
                     stat(track.c_str(), &info) == 0 ? "cannot be read" : "not found");
    int rate = 0;
    if (readable && !settings.m_silent) {
        rate = plat::mp3StreamRate(g_pSound->m_stream);
        const int64_t from = soundFrameOfVideoFrame(run->frames.first, settings.m_fps, rate);
        const int64_t to = soundFrameOfVideoFrame(run->frames.last + 1, settings.m_fps, rate);
        if (!writeShowSound(g_pSound->m_stream, from, to > from ? to - from : 0, &run->soundFd)) {
            std::fprintf(stderr, "ostravelle: cannot write the show's sound for ffmpeg\n");
            return false;
        }
    }
    if (run->width % 2 != 0 || run->height % 2 != 0)
        std::fprintf(stderr, "ostravelle: the video is %dx%d: x264 needs even sides\n", run->width & ~1,
                     run->height & ~1);
    const std::string sound = run->soundFd >= 0 ? showSoundPath(run->soundFd) : std::string();
    VideoSettings video = {run->width & ~1,     run->height & ~1,
                           settings.m_fps,      settings.m_crf,
                           settings.m_preset,   sound.empty() ? nullptr : sound.c_str(),
                           rate,                run->frames.first,
                           captureGopFrames(settings.m_fps)};
    run->oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
    if (!startEncoder(&run->encoder, settings.m_path, video)) {
        if (!plat::programOnPath("ffmpeg"))
            std::fprintf(stderr, "ostravelle: a video capture needs ffmpeg: install the package 'ffmpeg'\n");
        else
            std::fprintf(stderr, "ostravelle: cannot start ffmpeg\n");
        std::signal(SIGPIPE, run->oldPipeHandler);
        closeSound(run);
        return false;
    }
    run->writer.pipe = run->encoder.input;
    return true;
}

// The read-back, the ring and the writer thread. False (after one line on
// stderr) when the ring's memory cannot be had.
bool startReadback(OfflineRun* run)
{
    bool pbo = run->readback.create(run->width, run->height);
    if (!run->ring.create(static_cast<size_t>(run->width) * static_cast<size_t>(run->height) * 4,
                          CAPTURE_RING_FRAMES, !pbo)) {
        std::fprintf(stderr, "ostravelle: no memory for %dx%d frames\n", run->width, run->height);
        run->readback.destroy();
        return false;
    }
    run->writer.rgba = run->readback.readsRgba();
    run->writerThread = std::thread(runWriter, &run->writer);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // The finished frame is wherever it was drawn: the back buffer of a
    // window, the one buffer of SDL's offscreen surface.
    GLint drawBuffer = GL_BACK;
    glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
    glReadBuffer(static_cast<GLenum>(drawBuffer));
    return true;
}

void handOverPending(OfflineRun* run)
{
    unsigned char* data = run->readback.finish(run->pending);
    if (data)
        run->ring.submit(run->pending, data);
    else
        run->readFailedFrame = run->pending;
}

// Hands the finished frame to the writer: its read-back starts now and, with
// buffer objects, the previous frame's is handed over.
void captureFrame(OfflineRun* run, int64_t frame)
{
    if (run->readback.usesBufferObjects()) {
        // A free slot for the pending frame also means the writer has let
        // go of the frame whose buffer object this one reuses.
        run->ring.acquire();
        run->readback.start(frame);
        if (run->pending >= 0)
            handOverPending(run);
        run->pending = frame;
    } else {
        unsigned char* buffer = run->ring.acquire();
        run->readback.readNow(buffer);
        run->ring.submit(frame, buffer);
    }
}

// The frame loop, from the first frame at or after the start to the end of
// the run, the show's own end or the first failure.
void renderFrames(OfflineRun* run)
{
    const CaptureSettings& settings = *run->settings;
    GlWindow* window = run->window;
    Clock::time_point runStart = Clock::now();
    for (int64_t frame = run->frames.first; !window->m_quitPosted; ++frame) {
        int64_t ms = virtualFrameMs(frame, settings.m_fps);
        if (frame > run->frames.last || ms > REPLAY_GUARD_MS)
            break;
        drainOfflineEvents(window);
        if (window->m_quitPosted || run->writer.failed.load() || run->readFailedFrame >= 0)
            break;
        if (g_pSound)
            g_pSound->m_virtualTimeMs = static_cast<int>(ms);

        Clock::time_point frameStart = Clock::now();
        updateFrame();
        renderFrame();
        if (run->capture)
            captureFrame(run, frame);
        else
            glFinish();
        plat::swapWindow(window->m_hWnd);
        run->frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        run->frameScene.push_back(g_currentScene);
        if (run->capture && frame % 30 == 0)
            showProgress(run, ms, false);
    }
    if (run->pending >= 0 && !run->writer.failed.load() && run->readFailedFrame < 0) {
        run->ring.acquire();
        handOverPending(run);
    }
    if (run->capture) {
        run->ring.close();
        run->writerThread.join();
    }
    run->seconds = std::chrono::duration<double>(Clock::now() - runStart).count();
}

// Ends the show and the encoder and reports the run; returns the status.
int finishRun(OfflineRun* run)
{
    const CaptureSettings& settings = *run->settings;
    int status = 0;
    run->readback.destroy();
    shutdownDemo();

    if (run->capture && run->frameMs.empty() && run->readFailedFrame < 0 && !run->writer.failed.load()) {
        std::fprintf(stderr, "ostravelle: nothing captured: no frame between --start-at and the end of the run\n");
        status = 1;
    } else if (run->readFailedFrame >= 0) {
        std::fprintf(stderr, "\nostravelle: reading frame %lld back failed\n",
                     static_cast<long long>(run->readFailedFrame));
        status = 1;
    } else if (run->writer.failed.load()) {
        std::fprintf(stderr, "\nostravelle: writing frame %lld failed\n",
                     static_cast<long long>(run->writer.failedFrame));
        status = 1;
    } else if (run->capture) {
        int64_t lastMs = run->frameMs.empty()
                             ? 0
                             : virtualFrameMs(run->frames.first + static_cast<int64_t>(run->frameMs.size()) - 1,
                                              settings.m_fps);
        showProgress(run, lastMs, true);
    }
    if (run->video) {
        if (!finishEncoder(&run->encoder)) {
            std::fprintf(stderr, "ostravelle: ffmpeg failed\n");
            status = 1;
        }
        closeSound(run);
        std::signal(SIGPIPE, run->oldPipeHandler);
    }
    if (settings.m_timedemo) {
        std::printf("%s\n", formatTimedemo(computeFrameStats(run->frameMs, run->seconds)).c_str());
        for (const std::string& line : formatSceneLines(run->frameMs, run->frameScene))
            std::printf("%s\n", line.c_str());
        if (settings.m_chartPath) {
            TimedemoChartData chart;
            chart.frameMs = run->frameMs;
            chart.frameScene = run->frameScene;
            chart.firstFrame = run->frames.first;
            chart.fps = settings.m_fps;
            chart.width = run->width;
            chart.height = run->height;
            if (!writeTimedemoChart(settings.m_chartPath, chart)) {
                std::fprintf(stderr, "ostravelle: cannot write the chart '%s'\n", settings.m_chartPath);
                status = 1;
            }
        }
    }
    return status;
}
} // namespace

bool captureIsVideo(const char* path)
{
    size_t length = std::strlen(path);
    return length > 4 && (strcasecmp(path + length - 4, ".mp4") == 0 || strcasecmp(path + length - 4, ".mkv") == 0);
}

void drainOfflineEvents(GlWindow* window)
{
    plat::Event event;
    while (plat::peekEvent(window->m_hWnd, &event))
        if (event.kind == plat::EventKind::Close)
            requestQuit(window);
}

int runOffline(const CaptureSettings& settings, GlWindow* window)
{
    OfflineRun run;
    run.settings = &settings;
    run.window = window;
    run.capture = settings.m_path != nullptr;
    run.video = run.capture && captureIsVideo(settings.m_path);
    run.width = window->m_width;
    run.height = window->m_height;
    run.frames = captureFrames(settings.m_fps, settings.m_startAtMs, settings.m_stopAtMs);
    run.endMs = virtualFrameMs(run.frames.last, settings.m_fps);
    run.writer.ring = &run.ring;
    run.writer.folder = settings.m_path;
    run.writer.width = run.width;
    run.writer.height = run.height;

    if (run.capture && !run.video && !makeFrameFolder(settings.m_path)) {
        std::fprintf(stderr, "ostravelle: cannot create the folder '%s'\n", settings.m_path);
        return 1;
    }
    startShow(&run);
    if (run.video && !startVideo(&run)) {
        shutdownDemo();
        return 1;
    }
    if (run.capture && !startReadback(&run)) {
        shutdownDemo();
        if (run.video) {
            finishEncoder(&run.encoder);
            closeSound(&run);
            std::signal(SIGPIPE, run.oldPipeHandler);
        }
        return 1;
    }
    renderFrames(&run);
    return finishRun(&run);
}
