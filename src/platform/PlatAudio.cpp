// SPDX-License-Identifier: MIT
#include "platform/PlatAudio.h"

#include "platform/PlatPlaybackClock.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// Frames decoded per turn of the filling thread.
const int64_t kFillChunk = 2048;
// What the sound server is asked to keep queued. Generous, so that a busy
// machine plays without gaps: the position comes from the server, so the
// depth of its queue costs no accuracy, and a pause drops the queue at once.
const int kServerQueueMs = 150;
// Frames handed to the server per write.
const int64_t kServerChunk = 512;

// The connection to a PulseAudio server (or PipeWire's PulseAudio service),
// from startAudioDriver to stopAudioDriver. Its callbacks run on the
// mainloop's own thread.
struct PulseLink {
    pa_threaded_mainloop* loop = nullptr;
    pa_context* context = nullptr;
    std::atomic<bool> lost{false};  // the server went away
};
PulseLink s_pulse;
}

// The ring is one producer (the filling thread, or the caller of
// startAudioOut while the device is paused) and one consumer (the callback):
// `written` and `taken` only grow, and each side moves only its own.
struct plat::AudioOut {
    SDL_AudioDeviceID device = 0;
    int rate = 0;
    int bufferFrames = 0;
    PlaybackClock clock;             // under the device lock
    int16_t ring[kAudioRingFrames * 2];
    std::atomic<int64_t> written{0};
    std::atomic<int64_t> taken{0};
    std::mutex fillLock;             // held while the stream is read or moved
    std::condition_variable wake;
    std::thread filler;
    bool quit = false;
    Mp3Stream* source = nullptr;     // under fillLock
    bool sourceDone = false;
    std::atomic<int> earlyEndMs{-1};
    // Through the sound server: one stream per start, whose played time is
    // the position; null between a pause and the next start.
    bool server = false;
    pa_stream* stream = nullptr;     // under the mainloop lock
    bool streamFailed = false;       // under the mainloop lock
    int startMs = 0;                 // the track position the stream began with
    int64_t pending = 0;             // decoded frames not yet written (server)
    int16_t chunk[kServerChunk * 2];
    std::atomic<int> lastMs{0};      // the last position answered
    ServerClock heard;               // under the mainloop lock
    pa_operation* report = nullptr;  // the timing request on its way; under the mainloop lock
    int64_t reportAskedNs = 0;       // under fillLock
};

namespace {
void audioCallback(void* user, Uint8* stream, int length)
{
    plat::AudioOut* out = static_cast<plat::AudioOut*>(user);
    int64_t wanted = length / 4;
    out->clock.onCallback(wanted, plat::monotonicNs());
    int16_t* dest = reinterpret_cast<int16_t*>(stream);
    int64_t taken = out->taken.load(std::memory_order_relaxed);
    int64_t available = out->written.load(std::memory_order_acquire) - taken;
    int64_t copied = available < wanted ? available : wanted;
    for (int64_t done = 0; done < copied;) {
        int64_t at = (taken + done) % plat::kAudioRingFrames;
        int64_t run = plat::kAudioRingFrames - at < copied - done ? plat::kAudioRingFrames - at : copied - done;
        std::memcpy(dest + done * 2, out->ring + at * 2, static_cast<size_t>(run) * 4);
        done += run;
    }
    // After the end the device goes on with silence, and the clock with it.
    if (copied < wanted)
        std::memset(dest + copied * 2, 0, static_cast<size_t>(wanted - copied) * 4);
    out->taken.store(taken + copied, std::memory_order_release);
    out->wake.notify_one();
}

// Reads up to `frames` of the track; at its end (or where it cannot be read
// on) the source is done. Under fillLock.
int64_t readSource(plat::AudioOut* out, int16_t* dest, int64_t frames)
{
    if (!out->source || out->sourceDone)
        return 0;
    int64_t got = plat::readMp3Stream(out->source, dest, frames);
    if (got < frames) {
        out->sourceDone = true;
        if (plat::mp3StreamEndedEarly(out->source))
            out->earlyEndMs.store(static_cast<int>(plat::mp3StreamPosition(out->source) * 1000 / out->rate));
    }
    return got;
}

// Decodes into the ring's free space, at most `limit` frames; under fillLock.
// False once the stream has ended.
bool fillRing(plat::AudioOut* out, int64_t limit)
{
    if (!out->source || out->sourceDone)
        return false;
    int64_t written = out->written.load(std::memory_order_relaxed);
    int64_t space = plat::kAudioRingFrames - (written - out->taken.load(std::memory_order_acquire));
    int64_t at = written % plat::kAudioRingFrames;
    int64_t count = space < limit ? space : limit;
    if (count > plat::kAudioRingFrames - at)
        count = plat::kAudioRingFrames - at;
    if (count <= 0)
        return true;
    int64_t got = readSource(out, out->ring + at * 2, count);
    out->written.store(written + got, std::memory_order_release);
    return got == count;
}

// The server's answer to a timing request: how much of the stream has been
// played by now. On the mainloop's thread (the lock is held).
void onTimingReport(pa_stream* stream, int success, void* user)
{
    plat::AudioOut* out = static_cast<plat::AudioOut*>(user);
    const pa_timing_info* info = success ? pa_stream_get_timing_info(stream) : nullptr;
    if (info && !info->read_index_corrupt) {
        const int64_t sinkFrames = static_cast<int64_t>(info->sink_usec) * out->rate / 1000000;
        out->heard.onReport(info->read_index / 4 - sinkFrames, info->playing != 0, plat::monotonicNs());
    }
}

// Asks the server where playback stands, every 5 ms while a stream plays
// (the reports come in steps of the server's period: the more often, the
// closer one follows a step); under fillLock.
void askTiming(plat::AudioOut* out)
{
    const int64_t now = plat::monotonicNs();
    if (now - out->reportAskedNs < 5000000)
        return;
    out->reportAskedNs = now;
    pa_threaded_mainloop_lock(s_pulse.loop);
    if (out->report && pa_operation_get_state(out->report) != PA_OPERATION_RUNNING) {
        pa_operation_unref(out->report);
        out->report = nullptr;
    }
    if (!out->report && out->stream && pa_stream_get_state(out->stream) == PA_STREAM_READY)
        out->report = pa_stream_update_timing_info(out->stream, onTimingReport, out);
    pa_threaded_mainloop_unlock(s_pulse.loop);
}

// Hands decoded frames to the server stream as far as it has room; under
// fillLock. After the track the server gets silence, and the position runs
// on with it. False when nothing could be written.
bool feedServer(plat::AudioOut* out)
{
    if (out->pending == 0) {
        int64_t got = readSource(out, out->chunk, kServerChunk);
        if (got < kServerChunk)
            std::memset(out->chunk + got * 2, 0, static_cast<size_t>(kServerChunk - got) * 4);
        out->pending = kServerChunk;
    }
    bool wrote = false;
    pa_threaded_mainloop_lock(s_pulse.loop);
    if (out->stream && pa_stream_get_state(out->stream) == PA_STREAM_READY) {
        size_t room = pa_stream_writable_size(out->stream);
        int64_t frames = room == static_cast<size_t>(-1) ? 0 : static_cast<int64_t>(room / 4);
        if (frames > out->pending)
            frames = out->pending;
        const int16_t* from = out->chunk + (kServerChunk - out->pending) * 2;
        if (frames > 0 &&
            pa_stream_write(out->stream, from, static_cast<size_t>(frames) * 4, nullptr, 0, PA_SEEK_RELATIVE) == 0) {
            out->pending -= frames;
            wrote = true;
        }
    }
    pa_threaded_mainloop_unlock(s_pulse.loop);
    return wrote;
}

void runFiller(plat::AudioOut* out)
{
    std::unique_lock<std::mutex> lock(out->fillLock);
    while (!out->quit) {
        if (out->server) {
            // The server has no callback into this thread: its room is
            // looked at every few milliseconds, far within its queue.
            if (out->stream)
                askTiming(out);
            if (!out->stream || !feedServer(out))
                out->wake.wait_for(lock, std::chrono::milliseconds(4));
            continue;
        }
        int64_t used = out->written.load(std::memory_order_relaxed) - out->taken.load(std::memory_order_acquire);
        if (!out->source || out->sourceDone || plat::kAudioRingFrames - used < kFillChunk) {
            // The callback wakes this thread; the timeout only guards against a missed wake.
            out->wake.wait_for(lock, std::chrono::milliseconds(20));
            continue;
        }
        fillRing(out, kFillChunk);
    }
}

// alsa-lib reports every failed step of opening a missing card on stderr
// ("ALSA lib confmisc.c:...", eight lines per attempt); the caller reports the
// missing device once in its own words instead.
void quietAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

void disconnectPulse()
{
    if (!s_pulse.loop)
        return;
    pa_threaded_mainloop_stop(s_pulse.loop);
    if (s_pulse.context) {
        pa_context_set_state_callback(s_pulse.context, nullptr, nullptr);
        pa_context_disconnect(s_pulse.context);
        pa_context_unref(s_pulse.context);
    }
    pa_threaded_mainloop_free(s_pulse.loop);
    s_pulse.loop = nullptr;
    s_pulse.context = nullptr;
}

void pulseContextState(pa_context* context, void*)
{
    pa_context_state_t state = pa_context_get_state(context);
    if (state == PA_CONTEXT_FAILED || state == PA_CONTEXT_TERMINATED)
        s_pulse.lost.store(true);
    pa_threaded_mainloop_signal(s_pulse.loop, 0);
}

void pulseStreamState(pa_stream* stream, void* user)
{
    plat::AudioOut* out = static_cast<plat::AudioOut*>(user);
    if (pa_stream_get_state(stream) == PA_STREAM_FAILED)
        out->streamFailed = true;
    pa_threaded_mainloop_signal(s_pulse.loop, 0);
}

// Connects to the PulseAudio server, or PipeWire's PulseAudio service; never
// starts one. False, quietly, when there is none.
bool connectPulse()
{
    s_pulse.loop = pa_threaded_mainloop_new();
    if (!s_pulse.loop)
        return false;
    pa_proplist* props = pa_proplist_new();
    pa_proplist_sets(props, PA_PROP_APPLICATION_NAME, "Ostravelle");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ID, "ostravelle");
    pa_proplist_sets(props, PA_PROP_APPLICATION_ICON_NAME, "ostravelle");
    s_pulse.context = pa_context_new_with_proplist(pa_threaded_mainloop_get_api(s_pulse.loop), "Ostravelle", props);
    pa_proplist_free(props);
    bool ready = false;
    if (s_pulse.context && pa_threaded_mainloop_start(s_pulse.loop) >= 0) {
        pa_threaded_mainloop_lock(s_pulse.loop);
        pa_context_set_state_callback(s_pulse.context, pulseContextState, nullptr);
        if (pa_context_connect(s_pulse.context, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) >= 0) {
            for (;;) {
                pa_context_state_t state = pa_context_get_state(s_pulse.context);
                if (state == PA_CONTEXT_READY)
                    ready = true;
                if (state == PA_CONTEXT_READY || !PA_CONTEXT_IS_GOOD(state))
                    break;
                pa_threaded_mainloop_wait(s_pulse.loop);
            }
        }
        pa_threaded_mainloop_unlock(s_pulse.loop);
    }
    if (!ready)
        disconnectPulse();
    s_pulse.lost.store(false);
    return ready;
}

// A new playback stream, ready for data; under the mainloop lock. Its played
// time starts at zero with the first sample written.
bool openServerStream(plat::AudioOut* out)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = static_cast<uint32_t>(out->rate);
    spec.channels = 2;
    out->streamFailed = false;
    out->stream = pa_stream_new(s_pulse.context, "Soundtrack", &spec, nullptr);
    if (!out->stream)
        return false;
    pa_stream_set_state_callback(out->stream, pulseStreamState, out);
    // The queue stays in the stream (no latency adjustment pushes it into the
    // sink's buffer), so that dropping the stream silences it at once.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kServerQueueMs * 1000, &spec));
    attr.prebuf = static_cast<uint32_t>(-1);
    attr.minreq = static_cast<uint32_t>(-1);
    attr.fragsize = static_cast<uint32_t>(-1);
    // Timing is asked for by the filling thread, often: the library's own
    // interpolation drifts by several percent between its sparse updates
    // against PipeWire's PulseAudio service.
    const pa_stream_flags_t flags = PA_STREAM_NOFLAGS;
    if (pa_stream_connect_playback(out->stream, nullptr, &attr, flags, nullptr, nullptr) >= 0) {
        for (;;) {
            pa_stream_state_t state = pa_stream_get_state(out->stream);
            if (state == PA_STREAM_READY)
                return true;
            if (!PA_STREAM_IS_GOOD(state) || s_pulse.lost.load())
                break;
            pa_threaded_mainloop_wait(s_pulse.loop);
        }
    }
    out->streamFailed = true;
    return false;
}

// Drops the stream and whatever it still had queued; under the mainloop lock.
void closeServerStream(plat::AudioOut* out)
{
    if (out->report) {
        pa_operation_cancel(out->report);
        pa_operation_unref(out->report);
        out->report = nullptr;
    }
    out->heard.reset(out->rate);
    if (!out->stream)
        return;
    pa_stream_set_state_callback(out->stream, nullptr, nullptr);
    pa_stream_disconnect(out->stream);
    pa_stream_unref(out->stream);
    out->stream = nullptr;
}

// The position of the heard sound: the start point plus what the server
// reports as played of this stream, its own latency and underruns included.
int serverPositionMs(plat::AudioOut* out)
{
    int last = out->lastMs.load();
    if (s_pulse.lost.load())
        return last;
    pa_threaded_mainloop_lock(s_pulse.loop);
    const bool known = out->stream && !out->streamFailed;
    const int64_t frames = known ? out->heard.heardFrames(plat::monotonicNs()) : 0;
    pa_threaded_mainloop_unlock(s_pulse.loop);
    if (!known)
        return last;
    int64_t ms = out->startMs + frames * 1000 / out->rate;
    if (ms > last) {
        last = static_cast<int>(ms);
        out->lastMs.store(last);
    }
    return last;
}
}

namespace plat {

namespace {
// The sound server is the default path; SDL_AUDIODRIVER naming another
// driver (tests use SDL's dummy and disk drivers) goes through SDL.
bool wantsServer()
{
    const char* named = std::getenv("SDL_AUDIODRIVER");
    return !named || !*named || std::strcmp(named, "pulseaudio") == 0 || std::strcmp(named, "pulse") == 0 ||
           std::strcmp(named, "pipewire") == 0;
}

bool serverNamed()
{
    const char* named = std::getenv("SDL_AUDIODRIVER");
    return named && *named;
}
}

bool startAudioDriver()
{
    // SDL loads the same libasound this program links, so the handler holds
    // for SDL's ALSA driver too, and stays for every later start.
    snd_lib_error_set_handler(quietAlsaError);
    if (wantsServer() && connectPulse())
        return true;
    if (wantsServer() && serverNamed())
        return false;
    // No sound server: ALSA through SDL, which fails quietly without a sound
    // card (through the handler); SDL would try sndio next, which prints its
    // own failure. SDL_AUDIODRIVER in the environment still wins over this hint.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "alsa");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void stopAudioDriver()
{
    if (s_pulse.loop)
        disconnectPulse();
    else
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOut* openAudioOut(int rate, int bufferFrames)
{
    if (s_pulse.loop) {
        if (s_pulse.lost.load())
            return nullptr;
        AudioOut* out = new AudioOut();
        out->server = true;
        out->rate = rate;
        out->bufferFrames = bufferFrames;
        out->filler = std::thread(runFiller, out);
        return out;
    }
    if (!SDL_WasInit(SDL_INIT_AUDIO))
        return nullptr;
    AudioOut* out = new AudioOut();
    SDL_AudioSpec wanted = {};
    wanted.freq = rate;
    wanted.format = AUDIO_S16SYS;
    wanted.channels = 2;
    wanted.samples = static_cast<Uint16>(bufferFrames);
    wanted.callback = audioCallback;
    wanted.userdata = out;
    SDL_AudioSpec obtained = {};
    // No changes allowed: SDL converts to the hardware's format itself, so
    // the stream decodes to exactly this rate.
    out->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (out->device == 0) {
        delete out;
        return nullptr;
    }
    out->rate = obtained.freq;
    out->bufferFrames = obtained.samples;
    out->clock.reset(out->rate, out->bufferFrames);
    out->filler = std::thread(runFiller, out);
    return out;
}

int audioOutRate(const AudioOut* out)
{
    return out ? out->rate : 0;
}

bool setAudioSource(AudioOut* out, Mp3Stream* stream)
{
    if (!out)
        return false;
    if (!out->server)
        SDL_PauseAudioDevice(out->device, 1);
    std::lock_guard<std::mutex> lock(out->fillLock);
    out->source = stream;
    out->sourceDone = false;
    out->written.store(0);
    out->taken.store(0);
    out->pending = 0;
    out->earlyEndMs.store(-1);
    return true;
}

namespace {
void startServerOut(AudioOut* out, int startMs, int64_t frame)
{
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        pa_threaded_mainloop_lock(s_pulse.loop);
        closeServerStream(out);
        pa_threaded_mainloop_unlock(s_pulse.loop);
        out->earlyEndMs.store(-1);
        out->sourceDone = false;
        out->pending = 0;
        out->startMs = startMs;
        out->lastMs.store(startMs);
        out->reportAskedNs = 0;
        if (out->source)
            plat::seekMp3Stream(out->source, frame);
        pa_threaded_mainloop_lock(s_pulse.loop);
        bool ready = !s_pulse.lost.load() && openServerStream(out);
        if (!ready)
            closeServerStream(out);
        pa_threaded_mainloop_unlock(s_pulse.loop);
        // A full queue before playback begins: no gap at the start.
        while (ready && feedServer(out)) {
        }
    }
    out->wake.notify_one();
}
}

void startAudioOut(AudioOut* out, int startMs)
{
    if (!out)
        return;
    int64_t frame = startMs > 0 ? static_cast<int64_t>(startMs) * out->rate / 1000 : 0;
    if (out->server) {
        startServerOut(out, startMs > 0 ? startMs : 0, frame);
        return;
    }
    // Paused, the callback neither runs nor will run: the ring is the caller's.
    SDL_PauseAudioDevice(out->device, 1);
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        out->written.store(0);
        out->taken.store(0);
        out->earlyEndMs.store(-1);
        out->sourceDone = false;
        if (out->source) {
            plat::seekMp3Stream(out->source, frame);
            // A full ring before the first callback: no gap at the start.
            while (fillRing(out, kAudioRingFrames) &&
                   out->written.load(std::memory_order_relaxed) < kAudioRingFrames) {
            }
        }
    }
    SDL_LockAudioDevice(out->device);
    out->clock.reset(out->rate, out->bufferFrames);
    out->clock.startAt(startMs);
    SDL_UnlockAudioDevice(out->device);
    SDL_PauseAudioDevice(out->device, 0);
    out->wake.notify_one();
}

int pauseAudioOut(AudioOut* out)
{
    if (!out)
        return 0;
    int ms = audioPositionMs(out);
    if (out->server) {
        // What the server still had queued is dropped with the stream.
        std::lock_guard<std::mutex> lock(out->fillLock);
        pa_threaded_mainloop_lock(s_pulse.loop);
        closeServerStream(out);
        pa_threaded_mainloop_unlock(s_pulse.loop);
        out->lastMs.store(ms);
        return ms;
    }
    SDL_PauseAudioDevice(out->device, 1);
    return ms;
}

int audioPositionMs(AudioOut* out)
{
    if (!out)
        return 0;
    if (out->server)
        return serverPositionMs(out);
    SDL_LockAudioDevice(out->device);
    int ms = out->clock.positionMs(monotonicNs());
    SDL_UnlockAudioDevice(out->device);
    return ms;
}

bool audioOutLost(AudioOut* out)
{
    if (!out || !out->server)
        return false;
    if (s_pulse.lost.load())
        return true;
    pa_threaded_mainloop_lock(s_pulse.loop);
    const bool failed = out->streamFailed;
    pa_threaded_mainloop_unlock(s_pulse.loop);
    return failed;
}

int audioEarlyEndMs(AudioOut* out)
{
    return out ? out->earlyEndMs.load() : -1;
}

void closeAudioOut(AudioOut* out)
{
    if (!out)
        return;
    if (!out->server)
        SDL_CloseAudioDevice(out->device);
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        out->quit = true;
    }
    out->wake.notify_one();
    out->filler.join();
    if (out->server) {
        pa_threaded_mainloop_lock(s_pulse.loop);
        closeServerStream(out);
        pa_threaded_mainloop_unlock(s_pulse.loop);
    }
    delete out;
}

} // namespace plat
