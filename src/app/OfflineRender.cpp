// Offline rendering: the render loop on the virtual clock, read-back, the
// writer thread, ffmpeg, TGA frames and the timedemo figures. See
// OfflineRender.h.
#include "app/OfflineRender.h"

#include "app/CiFrameRing.h"
#include "app/Demo.h"
#include "app/DemoTimeline.h"
#include "app/GlWindow.h"
#include "assets/CiDataPath.h"
#include "platform/PlatEvents.h"
#include "platform/PlatGl.h"
#include "platform/PlatMessageBox.h"
#include "services/CiRandom.h"
#include "services/CiSound.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <libyuv.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace {
// The show closes itself a little after 233 s.
const int64_t kShowEndMs = 233000;
// Frames in flight between renderer and writer: enough to ride out a slow
// frame on either side, few enough to stay small at 8K.
const int kRingFrames = 3;

double nearestRank(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    if (rank < 1)
        rank = 1;
    return sorted[std::min(rank, sorted.size()) - 1];
}

const char* sceneName(int slot)
{
    for (const DemoSceneLoad& load : g_sceneLoads)
        if (load.m_slot == slot)
            return load.m_name;
    return "?";
}

bool writeAll(int fd, const unsigned char* data, size_t size)
{
    while (size > 0) {
        ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// A started ffmpeg that reads raw frames from a pipe.
struct Encoder {
    pid_t pid = -1;
    int input = -1;
};

bool startEncoder(Encoder* encoder, const std::vector<std::string>& arguments)
{
    int pipeFds[2];
    if (pipe2(pipeFds, O_CLOEXEC) != 0)
        return false;
    // A bigger pipe means fewer hand-overs per frame; the default is fine too.
    fcntl(pipeFds[1], F_SETPIPE_SZ, 1 << 20);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    int status = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeFds[0]);
    if (status != 0) {
        ::close(pipeFds[1]);
        return false;
    }
    encoder->pid = pid;
    encoder->input = pipeFds[1];
    return true;
}

// Closes the pipe and waits; true when ffmpeg ended with status 0.
bool finishEncoder(Encoder* encoder)
{
    if (encoder->input >= 0)
        ::close(encoder->input);
    encoder->input = -1;
    if (encoder->pid <= 0)
        return false;
    int status = 0;
    while (waitpid(encoder->pid, &status, 0) < 0 && errno == EINTR) {
    }
    encoder->pid = -1;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void showProgress(int64_t ms, int64_t endMs, bool last)
{
    const int kWidth = 40;
    double fraction = endMs > 0 ? std::min(1.0, static_cast<double>(ms) / static_cast<double>(endMs)) : 1.0;
    int filled = static_cast<int>(fraction * kWidth);
    char bar[kWidth + 1];
    for (int i = 0; i < kWidth; ++i)
        bar[i] = i < filled ? '#' : '.';
    bar[kWidth] = '\0';
    std::fprintf(stderr, "\r[%s] %3d%%  %7.1f s / %.1f s", bar, static_cast<int>(fraction * 100.0),
                 static_cast<double>(ms) / 1000.0, static_cast<double>(endMs) / 1000.0);
    if (last)
        std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool makeFolder(const char* path)
{
    if (mkdir(path, 0777) == 0)
        return true;
    struct stat info;
    return errno == EEXIST && stat(path, &info) == 0 && S_ISDIR(info.st_mode);
}

// Reads finished frames back, 4 bytes a pixel, bottom row first, into the ring.
// With pixel buffer objects the read of frame k only starts after it is
// rendered; its buffer is mapped one frame later and handed to the writer as
// it is, without a copy, and unmapped once the writer has let go of it. One
// buffer object more than the ring has slots keeps the one being read into
// apart from those the writer may still hold. Without them glReadPixels
// reads straight into the ring's own buffers.
class FrameReadback {
public:
    static const int kBuffers = kRingFrames + 1;

    bool create(int width, int height)
    {
        m_width = width;
        m_height = height;
        m_bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 4;
        // The driver's own order reads fastest (R G B A on llvmpipe: a plain
        // copy); anything else gets B G R A.
        GLint format = 0;
        GLint type = 0;
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_FORMAT, &format);
        glGetIntegerv(GL_IMPLEMENTATION_COLOR_READ_TYPE, &type);
        m_format = format == GL_RGBA && type == GL_UNSIGNED_BYTE ? GL_RGBA : GL_BGRA;
        if (!plat::glExtensionSupported("GL_ARB_pixel_buffer_object"))
            return false;
        m_genBuffers = reinterpret_cast<PFNGLGENBUFFERSPROC>(plat::glProcAddress("glGenBuffers"));
        m_deleteBuffers = reinterpret_cast<PFNGLDELETEBUFFERSPROC>(plat::glProcAddress("glDeleteBuffers"));
        m_bindBuffer = reinterpret_cast<PFNGLBINDBUFFERPROC>(plat::glProcAddress("glBindBuffer"));
        m_bufferData = reinterpret_cast<PFNGLBUFFERDATAPROC>(plat::glProcAddress("glBufferData"));
        m_mapBuffer = reinterpret_cast<PFNGLMAPBUFFERPROC>(plat::glProcAddress("glMapBuffer"));
        m_unmapBuffer = reinterpret_cast<PFNGLUNMAPBUFFERPROC>(plat::glProcAddress("glUnmapBuffer"));
        if (!m_genBuffers || !m_deleteBuffers || !m_bindBuffer || !m_bufferData || !m_mapBuffer || !m_unmapBuffer)
            return false;
        m_genBuffers(kBuffers, m_buffers);
        for (GLuint buffer : m_buffers) {
            m_bindBuffer(GL_PIXEL_PACK_BUFFER, buffer);
            m_bufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(m_bytes), nullptr, GL_STREAM_READ);
        }
        // Nothing else in the show may read pixels into a buffer object.
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        m_usePbo = true;
        return true;
    }

    // Call once the writer has let go of every frame.
    void destroy()
    {
        if (!m_usePbo)
            return;
        for (int i = 0; i < kBuffers; ++i)
            unmap(i);
        m_deleteBuffers(kBuffers, m_buffers);
        m_usePbo = false;
    }

    bool usesBufferObjects() const { return m_usePbo; }
    bool readsRgba() const { return m_format == GL_RGBA; }

    // Starts the read of the current frame into the buffer object of
    // `frame`. The writer must have let go of the frame kBuffers earlier.
    void start(int64_t frame)
    {
        int index = static_cast<int>(frame % kBuffers);
        unmap(index);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        glReadPixels(0, 0, m_width, m_height, m_format, GL_UNSIGNED_BYTE, nullptr);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
    }

    // The bytes start(frame) read, mapped until a later start reuses the buffer.
    unsigned char* finish(int64_t frame)
    {
        int index = static_cast<int>(frame % kBuffers);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        m_mapped[index] = static_cast<unsigned char*>(m_mapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY));
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        return m_mapped[index];
    }

    // Reads the current frame straight into `dest`.
    void readNow(unsigned char* dest) { glReadPixels(0, 0, m_width, m_height, m_format, GL_UNSIGNED_BYTE, dest); }

private:
    void unmap(int index)
    {
        if (!m_mapped[index])
            return;
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, m_buffers[index]);
        m_unmapBuffer(GL_PIXEL_PACK_BUFFER);
        m_bindBuffer(GL_PIXEL_PACK_BUFFER, 0);
        m_mapped[index] = nullptr;
    }

    int m_width = 0;
    int m_height = 0;
    size_t m_bytes = 0;
    GLenum m_format = GL_BGRA;
    bool m_usePbo = false;
    GLuint m_buffers[kBuffers] = {};
    unsigned char* m_mapped[kBuffers] = {};
    PFNGLGENBUFFERSPROC m_genBuffers = nullptr;
    PFNGLDELETEBUFFERSPROC m_deleteBuffers = nullptr;
    PFNGLBINDBUFFERPROC m_bindBuffer = nullptr;
    PFNGLBUFFERDATAPROC m_bufferData = nullptr;
    PFNGLMAPBUFFERPROC m_mapBuffer = nullptr;
    PFNGLUNMAPBUFFERPROC m_unmapBuffer = nullptr;
};

// The writer thread's side: every frame of the ring goes to ffmpeg's pipe as
// 4:2:0 or into a TGA file. After a failure it only empties the ring, so the
// render thread never waits for a writer that has stopped.
struct FrameWriter {
    CiFrameRing* ring = nullptr;
    int pipe = -1;                 // video: ffmpeg's input
    const char* folder = nullptr;  // else: the frame folder
    int width = 0;
    int height = 0;
    bool rgba = false;             // the read-back's byte order
    std::atomic<bool> failed{false};
    int64_t failedFrame = -1;
};

void runWriter(FrameWriter* writer)
{
    const size_t pixels = static_cast<size_t>(writer->width) * static_cast<size_t>(writer->height);
    std::vector<unsigned char> converted(writer->pipe >= 0 ? static_cast<size_t>(writer->width & ~1) *
                                                                 static_cast<size_t>(writer->height & ~1) * 3 / 2
                                                           : pixels * 3);
    int64_t frame = 0;
    unsigned char* data = nullptr;
    while (writer->ring->take(&frame, &data)) {
        if (!writer->failed.load()) {
            bool ok;
            if (writer->pipe >= 0) {
                frameToI420(data, writer->width, writer->height, writer->rgba, converted.data());
                ok = writeAll(writer->pipe, converted.data(), converted.size());
            } else {
                frameToBgr(data, writer->width, writer->height, writer->rgba, converted.data());
                char path[4096];
                std::snprintf(path, sizeof(path), "%s/frame_%06lld.tga", writer->folder,
                              static_cast<long long>(frame));
                ok = writeTga(path, writer->width, writer->height, converted.data());
            }
            if (!ok) {
                writer->failedFrame = frame;
                writer->failed.store(true);
            }
        }
        writer->ring->release();
    }
}
}

FrameStats computeFrameStats(const std::vector<double>& frameMs, double seconds)
{
    FrameStats stats = {};
    stats.frames = static_cast<int64_t>(frameMs.size());
    stats.seconds = seconds;
    stats.fps = seconds > 0.0 ? static_cast<double>(stats.frames) / seconds : 0.0;
    std::vector<double> sorted(frameMs);
    std::sort(sorted.begin(), sorted.end());
    stats.medianMs = nearestRank(sorted, 0.5);
    stats.p95Ms = nearestRank(sorted, 0.95);
    stats.p99Ms = nearestRank(sorted, 0.99);
    stats.maxMs = sorted.empty() ? 0.0 : sorted.back();
    return stats;
}

std::string formatTimedemo(const FrameStats& stats)
{
    char line[256];
    std::snprintf(line, sizeof(line), "timedemo frames=%lld seconds=%.3f fps=%.2f median_ms=%.3f p95_ms=%.3f "
                                      "p99_ms=%.3f max_ms=%.3f",
                  static_cast<long long>(stats.frames), stats.seconds, stats.fps, stats.medianMs, stats.p95Ms,
                  stats.p99Ms, stats.maxMs);
    return line;
}

std::vector<std::string> formatSceneLines(const std::vector<double>& frameMs, const std::vector<int>& frameScene)
{
    std::vector<int> order;
    std::vector<std::vector<double>> times;
    for (size_t i = 0; i < frameMs.size() && i < frameScene.size(); ++i) {
        size_t at = static_cast<size_t>(std::find(order.begin(), order.end(), frameScene[i]) - order.begin());
        if (at == order.size()) {
            order.push_back(frameScene[i]);
            times.emplace_back();
        }
        times[at].push_back(frameMs[i]);
    }
    std::vector<std::string> lines;
    for (size_t i = 0; i < order.size(); ++i) {
        FrameStats stats = computeFrameStats(times[i], 0.0);
        char line[256];
        std::snprintf(line, sizeof(line), "scene %s frames=%lld median_ms=%.3f p99_ms=%.3f max_ms=%.3f",
                      sceneName(order[i]), static_cast<long long>(stats.frames), stats.medianMs, stats.p99Ms,
                      stats.maxMs);
        lines.push_back(line);
    }
    return lines;
}

bool writeTga(const char* path, int width, int height, const unsigned char* bgrRows)
{
    FILE* file = std::fopen(path, "wb");
    if (!file)
        return false;
    unsigned char header[18] = {};
    header[2] = 2;  // uncompressed true colour
    header[12] = static_cast<unsigned char>(width & 0xFF);
    header[13] = static_cast<unsigned char>(width >> 8);
    header[14] = static_cast<unsigned char>(height & 0xFF);
    header[15] = static_cast<unsigned char>(height >> 8);
    header[16] = 24;
    header[17] = 0;  // bottom row first
    size_t size = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    bool ok = std::fwrite(header, 1, sizeof(header), file) == sizeof(header) &&
              std::fwrite(bgrRows, 1, size, file) == size;
    return std::fclose(file) == 0 && ok;
}

void frameToBgr(const unsigned char* frame, int width, int height, bool rgba, unsigned char* bgr)
{
    // libyuv names orders by 32-bit words: its "ARGB" is B G R A in memory,
    // RGB24 is B G R and RAW is R G B; an R G B A frame read as "ARGB" comes
    // out of ARGBToRAW as B G R.
    if (rgba)
        libyuv::ARGBToRAW(frame, width * 4, bgr, width * 3, width, height);
    else
        libyuv::ARGBToRGB24(frame, width * 4, bgr, width * 3, width, height);
}

void frameToI420(const unsigned char* frame, int width, int height, bool rgba, unsigned char* yuv)
{
    const int evenWidth = width & ~1;
    const int evenHeight = height & ~1;
    unsigned char* y = yuv;
    unsigned char* u = y + static_cast<size_t>(evenWidth) * static_cast<size_t>(evenHeight);
    unsigned char* v = u + static_cast<size_t>(evenWidth / 2) * static_cast<size_t>(evenHeight / 2);
    // From the top row down: start at the last row and step back.
    const unsigned char* top = frame + static_cast<size_t>(height - 1) * static_cast<size_t>(width) * 4;
    const int stride = -width * 4;
    if (rgba)
        libyuv::ABGRToI420(top, stride, y, evenWidth, u, evenWidth / 2, v, evenWidth / 2, evenWidth, evenHeight);
    else
        libyuv::ARGBToI420(top, stride, y, evenWidth, u, evenWidth / 2, v, evenWidth / 2, evenWidth, evenHeight);
}

bool softwareRenderer(const char* glRenderer)
{
    if (!glRenderer) return false;
    for (const char* name : {"llvmpipe", "softpipe", "swrast"})
        if (std::strstr(glRenderer, name)) return true;
    return false;
}

std::vector<std::string> ffmpegArguments(const char* outputPath, const VideoSettings& settings)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", settings.width, settings.height);
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-f", "rawvideo", "-pixel_format", "yuv420p", "-video_size", size,
                                          "-framerate", std::to_string(settings.fps), "-i", "pipe:0"};
    if (settings.soundtrack) {
        // The sound starts where the first frame is: frame k is k / fps seconds in.
        if (settings.firstFrame > 0) {
            char start[64];
            std::snprintf(start, sizeof(start), "%.6f",
                          static_cast<double>(settings.firstFrame) / static_cast<double>(settings.fps));
            arguments.insert(arguments.end(), {"-ss", start});
        }
        // "file:" keeps ffmpeg from reading a name as a protocol or an option.
        arguments.push_back("-i");
        arguments.push_back(std::string("file:") + settings.soundtrack);
    }
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (settings.soundtrack)
        arguments.insert(arguments.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-shortest"});
    arguments.insert(arguments.end(), {"-c:v", "libx264", "-preset",
                                       settings.preset ? settings.preset : CAPTURE_DEFAULT_PRESET, "-crf",
                                       std::to_string(settings.crf >= 0 ? settings.crf : CAPTURE_DEFAULT_CRF),
                                       "-pix_fmt", "yuv420p"});
    if (settings.encoderThreads > 0)
        arguments.insert(arguments.end(), {"-threads", std::to_string(settings.encoderThreads)});
    arguments.push_back(std::string("file:") + outputPath);
    return arguments;
}

int runOffline(const Options& options, GlWindow* window)
{
    plat::setMessageBoxesToStderr(true);
    g_soundOffline = true;
    g_fixedSeedSet = options.seedGiven;
    g_fixedSeed = options.seed;
    g_startAtMs = static_cast<int>(options.startAtMs);
    g_replayFps = options.fps;
    g_keepRunning = 1;
    window->m_fullscreen = 0;

    if (createGlWindow(window) != 1) {
        plat::showMessageBox("Error Creating OpenGL Window", "Error", plat::BoxIcon::Exclamation);
        return 1;
    }

    const bool capture = options.capturePath != nullptr;
    const bool video = capture && captureIsVideo(options.capturePath);
    const int width = window->m_width;
    const int height = window->m_height;
    const int64_t endMs = options.stopAtMs >= 0 ? options.stopAtMs : kShowEndMs;
    const int64_t firstFrame = firstFrameAt(options.startAtMs, options.fps);
    int status = 0;

    Encoder encoder;
    void (*oldPipeHandler)(int) = SIG_DFL;
    if (capture && !video && !makeFolder(options.capturePath)) {
        std::fprintf(stderr, "ostravelle: cannot create the folder '%s'\n", options.capturePath);
        destroyGlWindow(window);
        return 1;
    }

    CiFrameRing ring;
    FrameWriter writer;
    writer.ring = &ring;
    writer.pipe = -1;  // the encoder's pipe, once it runs
    writer.folder = options.capturePath;
    writer.width = width;
    writer.height = height;
    std::thread writerThread;
    FrameReadback readback;
    std::vector<double> frameMs;
    std::vector<int> frameScene;
    typedef std::chrono::steady_clock Clock;

    // initDemo replays the frames before --start-at (drawing nothing).
    if (!initDemo(window))
        requestQuit(window);

    if (video) {
        // The soundtrack goes into the video only when the show itself could
        // read it: ffmpeg would stop at once on a file that is not an MP3.
        const std::string track = std::string(g_dataDir) + "vigildnb.mp3";
        struct stat info;
        const bool readable = g_pSound && g_pSound->m_stream;
        if (!readable)
            std::fprintf(stderr, "ostravelle: %s %s, the video has no sound\n", track.c_str(),
                         stat(track.c_str(), &info) == 0 ? "cannot be read" : "not found");
        if (width % 2 != 0 || height % 2 != 0)
            std::fprintf(stderr, "ostravelle: the video is %dx%d: x264 needs even sides\n", width & ~1,
                         height & ~1);
        VideoSettings settings = {width & ~1,     height & ~1,
                                  options.fps,    options.crf,
                                  options.preset, readable ? track.c_str() : nullptr,
                                  firstFrame,     0};
        // Where the rasteriser already keeps every core busy, x264's own
        // threads only add switching and copies: one thread costs a tenth
        // less processor time in all, and the capture ends sooner.
        if (softwareRenderer(reinterpret_cast<const char*>(glGetString(GL_RENDERER))))
            settings.encoderThreads = 1;
        oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        if (!startEncoder(&encoder, ffmpegArguments(options.capturePath, settings))) {
            std::fprintf(stderr, "ostravelle: cannot start ffmpeg\n");
            std::signal(SIGPIPE, oldPipeHandler);
            shutdownDemo();
            destroyGlWindow(window);
            return 1;
        }
        writer.pipe = encoder.input;
    }

    if (capture) {
        bool pbo = readback.create(width, height);
        if (!ring.create(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, kRingFrames, !pbo)) {
            std::fprintf(stderr, "ostravelle: no memory for %dx%d frames\n", width, height);
            readback.destroy();
            shutdownDemo();
            destroyGlWindow(window);
            finishEncoder(&encoder);
            if (video)
                std::signal(SIGPIPE, oldPipeHandler);
            return 1;
        }
        writer.rgba = readback.readsRgba();
        writerThread = std::thread(runWriter, &writer);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // The finished frame is wherever it was drawn: the back buffer of a
        // window, the one buffer of SDL's offscreen surface.
        GLint drawBuffer = GL_BACK;
        glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
        glReadBuffer(static_cast<GLenum>(drawBuffer));
    }
    Clock::time_point runStart = Clock::now();

    int64_t pending = -1;  // frame whose read-back was started and not yet handed over
    int64_t readFailedFrame = -1;
    auto handOverPending = [&]() {
        unsigned char* data = readback.finish(pending);
        if (data)
            ring.submit(pending, data);
        else
            readFailedFrame = pending;
    };
    for (int64_t frame = firstFrame; !window->m_quitPosted; ++frame) {
        int64_t ms = virtualFrameMs(frame, options.fps);
        if ((options.stopAtMs >= 0 && ms > options.stopAtMs) || ms > REPLAY_GUARD_MS)
            break;
        drainOfflineEvents(window);
        if (window->m_quitPosted || writer.failed.load() || readFailedFrame >= 0)
            break;
        if (g_pSound)
            g_pSound->m_virtualTimeMs = static_cast<int>(ms);

        Clock::time_point frameStart = Clock::now();
        updateFrame();
        renderFrame();
        if (capture && readback.usesBufferObjects()) {
            // A free slot for the pending frame also means the writer has let
            // go of the frame whose buffer object this one reuses.
            ring.acquire();
            readback.start(frame);
            if (pending >= 0)
                handOverPending();
            pending = frame;
        } else if (capture) {
            unsigned char* buffer = ring.acquire();
            readback.readNow(buffer);
            ring.submit(frame, buffer);
        } else {
            glFinish();
        }
        plat::swapWindow(window->m_hWnd);
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());
        frameScene.push_back(g_currentScene);
        if (capture && frame % 30 == 0)
            showProgress(ms, endMs, false);
    }
    if (pending >= 0 && !writer.failed.load() && readFailedFrame < 0) {
        ring.acquire();
        handOverPending();
    }
    if (capture) {
        ring.close();
        writerThread.join();
    }
    double seconds = std::chrono::duration<double>(Clock::now() - runStart).count();

    readback.destroy();
    shutdownDemo();
    destroyGlWindow(window);

    if (capture && frameMs.empty() && readFailedFrame < 0 && !writer.failed.load()) {
        std::fprintf(stderr, "ostravelle: nothing captured: no frame between --start-at and the end of the run\n");
        status = 1;
    } else if (readFailedFrame >= 0) {
        std::fprintf(stderr, "\nostravelle: reading frame %lld back failed\n",
                     static_cast<long long>(readFailedFrame));
        status = 1;
    } else if (writer.failed.load()) {
        std::fprintf(stderr, "\nostravelle: writing frame %lld failed\n", static_cast<long long>(writer.failedFrame));
        status = 1;
    } else if (capture) {
        int64_t lastMs = frameMs.empty() ? 0 : virtualFrameMs(firstFrame + static_cast<int64_t>(frameMs.size()) - 1,
                                                                options.fps);
        showProgress(lastMs, endMs, true);
    }
    if (video) {
        if (!finishEncoder(&encoder)) {
            std::fprintf(stderr, "ostravelle: ffmpeg failed\n");
            status = 1;
        }
        std::signal(SIGPIPE, oldPipeHandler);
    }
    if (options.timedemo) {
        std::printf("%s\n", formatTimedemo(computeFrameStats(frameMs, seconds)).c_str());
        for (const std::string& line : formatSceneLines(frameMs, frameScene))
            std::printf("%s\n", line.c_str());
    }
    g_soundOffline = false;
    return status;
}
