#include "app/OfflineRender.h"

#include "app/Demo.h"
#include "app/GlWindow.h"
#include "assets/CiDataPath.h"
#include "platform/PlatEvents.h"
#include "platform/PlatMessageBox.h"
#include "services/CiRandom.h"
#include "services/CiSound.h"

#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace {
// The show closes itself a little after 233 s; a run that is never told to
// stop ends here at the latest.
const int64_t kShowEndMs = 233000;
const int64_t kGuardMs = 240000;

double nearestRank(const std::vector<double>& sorted, double fraction)
{
    if (sorted.empty())
        return 0.0;
    size_t rank = static_cast<size_t>(std::ceil(fraction * static_cast<double>(sorted.size())));
    if (rank < 1)
        rank = 1;
    return sorted[std::min(rank, sorted.size()) - 1];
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
    if (pipe(pipeFds) != 0)
        return false;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeFds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    posix_spawn_file_actions_addclose(&actions, pipeFds[1]);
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

// Handles what the offline run can receive: closing (Ctrl+C) stops it.
void drainEvents(GlWindow* window)
{
    plat::Event event;
    while (plat::peekEvent(window->m_hWnd, &event))
        if (event.kind == plat::EventKind::Close)
            requestQuit(window);
}
}

int64_t virtualFrameMs(int64_t frame, int fps)
{
    return frame * 1000 / fps;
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

std::vector<std::string> ffmpegArguments(const char* outputPath, int width, int height, int fps,
                                         const char* soundtrack)
{
    char size[32];
    std::snprintf(size, sizeof(size), "%dx%d", width, height);
    std::vector<std::string> arguments = {"ffmpeg", "-nostdin", "-hide_banner", "-loglevel", "error", "-y",
                                          "-f", "rawvideo", "-pixel_format", "bgr24", "-video_size", size,
                                          "-framerate", std::to_string(fps), "-i", "pipe:0"};
    if (soundtrack) {
        // "file:" keeps ffmpeg from reading a name as a protocol or an option.
        arguments.push_back("-i");
        arguments.push_back(std::string("file:") + soundtrack);
    }
    arguments.insert(arguments.end(), {"-map", "0:v"});
    if (soundtrack)
        arguments.insert(arguments.end(), {"-map", "1:a", "-c:a", "aac", "-b:a", "192k", "-shortest"});
    arguments.insert(arguments.end(), {"-vf", "vflip", "-c:v", "libx264", "-preset", "medium", "-crf", "18",
                                       "-pix_fmt", "yuv420p"});
    arguments.push_back(std::string("file:") + outputPath);
    return arguments;
}

int runOffline(const Options& options, GlWindow* window)
{
    plat::setMessageBoxesToStderr(true);
    g_soundOffline = true;
    g_fixedSeedSet = options.seedGiven;
    g_fixedSeed = options.seed;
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
    int status = 0;

    Encoder encoder;
    void (*oldPipeHandler)(int) = SIG_DFL;
    if (video) {
        struct stat info;
        const std::string track = std::string(g_dataDir) + "vigildnb.mp3";
        const char* soundtrack = stat(track.c_str(), &info) == 0 ? track.c_str() : nullptr;
        if (!soundtrack)
            std::fprintf(stderr, "ostravelle: %s not found, the video has no sound\n", track.c_str());
        oldPipeHandler = std::signal(SIGPIPE, SIG_IGN);
        if (!startEncoder(&encoder, ffmpegArguments(options.capturePath, width, height, options.fps, soundtrack))) {
            std::fprintf(stderr, "ostravelle: cannot start ffmpeg\n");
            std::signal(SIGPIPE, oldPipeHandler);
            destroyGlWindow(window);
            return 1;
        }
    } else if (capture && !makeFolder(options.capturePath)) {
        std::fprintf(stderr, "ostravelle: cannot create the folder '%s'\n", options.capturePath);
        destroyGlWindow(window);
        return 1;
    }

    std::vector<unsigned char> pixels(capture ? static_cast<size_t>(width) * static_cast<size_t>(height) * 3 : 0);
    std::vector<double> frameMs;
    typedef std::chrono::steady_clock Clock;
    Clock::time_point runStart = Clock::now();

    if (!initDemo(window))
        requestQuit(window);
    runStart = Clock::now();

    for (int64_t frame = 0; !window->m_quitPosted; ++frame) {
        int64_t ms = virtualFrameMs(frame, options.fps);
        if ((options.stopAtMs >= 0 && ms > options.stopAtMs) || ms > kGuardMs)
            break;
        drainEvents(window);
        if (window->m_quitPosted)
            break;
        if (g_pSound)
            g_pSound->m_virtualTimeMs = static_cast<int>(ms);

        Clock::time_point frameStart = Clock::now();
        updateFrame();
        renderFrame();
        if (capture) {
            glPixelStorei(GL_PACK_ALIGNMENT, 1);
            // The finished frame is wherever it was drawn: the back buffer of a
            // window, the one buffer of SDL's offscreen surface.
            GLint drawBuffer = GL_BACK;
            glGetIntegerv(GL_DRAW_BUFFER, &drawBuffer);
            glReadBuffer(static_cast<GLenum>(drawBuffer));
            glReadPixels(0, 0, width, height, GL_BGR, GL_UNSIGNED_BYTE, pixels.data());
        } else {
            glFinish();
        }
        plat::swapWindow(window->m_hWnd);
        frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - frameStart).count());

        if (capture) {
            bool written;
            if (video) {
                written = writeAll(encoder.input, pixels.data(), pixels.size());
            } else {
                char path[4096];
                std::snprintf(path, sizeof(path), "%s/frame_%06lld.tga", options.capturePath,
                              static_cast<long long>(frame));
                written = writeTga(path, width, height, pixels.data());
            }
            if (!written) {
                std::fprintf(stderr, "\nostravelle: writing frame %lld failed\n", static_cast<long long>(frame));
                status = 1;
                break;
            }
            if (frame % 30 == 0)
                showProgress(ms, endMs, false);
        }
    }
    double seconds = std::chrono::duration<double>(Clock::now() - runStart).count();

    shutdownDemo();
    destroyGlWindow(window);

    if (capture) {
        int64_t lastMs = frameMs.empty() ? 0 : virtualFrameMs(static_cast<int64_t>(frameMs.size()) - 1, options.fps);
        showProgress(lastMs, endMs, true);
    }
    if (video) {
        if (!finishEncoder(&encoder)) {
            std::fprintf(stderr, "ostravelle: ffmpeg failed\n");
            status = 1;
        }
        std::signal(SIGPIPE, oldPipeHandler);
    }
    if (options.timedemo)
        std::printf("%s\n", formatTimedemo(computeFrameStats(frameMs, seconds)).c_str());
    g_soundOffline = false;
    return status;
}
