// SPDX-License-Identifier: MIT
#include "platform/PlatAudio.h"

#include "platform/PlatPlaybackClock.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <pulse/pulseaudio.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <thread>
#include <sys/time.h>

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
// No server: the program plays to ALSA's default device itself.
bool s_alsa = false;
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
    ServerClock heard;               // under the mainloop lock (or pcmLock)
    // Straight to ALSA: the device's delay gives the position. The pcm is
    // used under pcmLock, by the filling thread and the position reads.
    snd_pcm_t* pcm = nullptr;
    std::mutex pcmLock;
    bool pcmPlaying = false;         // under fillLock and pcmLock
    int64_t pcmWritten = 0;          // under pcmLock
    std::atomic<bool> pcmLost{false};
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
        // The report stands for the moment the server wrote it (its wall
        // clock time), not for when this thread got to it.
        const int64_t now = plat::monotonicNs();
        timeval wall;
        gettimeofday(&wall, nullptr);
        int64_t ageNs = (static_cast<int64_t>(wall.tv_sec) - info->timestamp.tv_sec) * 1000000000 +
                        (static_cast<int64_t>(wall.tv_usec) - info->timestamp.tv_usec) * 1000;
        if (ageNs < 0 || ageNs > 1000000000)
            ageNs = 0;
        const int64_t sinkFrames = static_cast<int64_t>(info->sink_usec) * out->rate / 1000000;
        out->heard.onReport(info->read_index / 4 - sinkFrames, info->playing != 0, now - ageNs);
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
void decodePending(plat::AudioOut* out)
{
    if (out->pending == 0) {
        int64_t got = readSource(out, out->chunk, kServerChunk);
        if (got < kServerChunk)
            std::memset(out->chunk + got * 2, 0, static_cast<size_t>(kServerChunk - got) * 4);
        out->pending = kServerChunk;
    }
}

bool feedServer(plat::AudioOut* out)
{
    decodePending(out);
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


// ALSA's default device (PipeWire's or PulseAudio's ALSA plugin, or a card),
// at `rate`, with about kServerQueueMs of buffer.
bool openAlsaDevice(plat::AudioOut* out)
{
    if (snd_pcm_open(&out->pcm, "default", SND_PCM_STREAM_PLAYBACK, 0) < 0) {
        out->pcm = nullptr;
        return false;
    }
    if (snd_pcm_set_params(out->pcm, SND_PCM_FORMAT_S16, SND_PCM_ACCESS_RW_INTERLEAVED, 2,
                           static_cast<unsigned>(out->rate), 1, kServerQueueMs * 1000) < 0) {
        snd_pcm_close(out->pcm);
        out->pcm = nullptr;
        return false;
    }
    return true;
}

// Under pcmLock: what the device has played, from what was written less its
// delay; an underrun has played everything written.
void noteAlsaPosition(plat::AudioOut* out)
{
    snd_pcm_sframes_t delay = 0;
    const snd_pcm_state_t state = snd_pcm_state(out->pcm);
    if (state == SND_PCM_STATE_RUNNING && snd_pcm_delay(out->pcm, &delay) == 0) {
        int64_t played = out->pcmWritten - delay;
        out->heard.onReport(played > 0 ? played : 0, true, plat::monotonicNs());
    } else if (state == SND_PCM_STATE_XRUN) {
        out->heard.onReport(out->pcmWritten, false, plat::monotonicNs());
    } else if (state == SND_PCM_STATE_PREPARED) {
        out->heard.onReport(0, false, plat::monotonicNs());
    }
}

// Under pcmLock: an error of the device; an underrun or a suspend is
// recovered (the position then counts on from what was written), anything
// else loses the device.
void recoverAlsa(plat::AudioOut* out, int error)
{
    if (error == -EPIPE)
        out->heard.onReport(out->pcmWritten, false, plat::monotonicNs());
    if (snd_pcm_recover(out->pcm, error, 1) < 0)
        out->pcmLost.store(true);
}

// Hands decoded frames to the device as far as it has room; under fillLock.
bool feedAlsa(plat::AudioOut* out)
{
    decodePending(out);
    std::lock_guard<std::mutex> lock(out->pcmLock);
    if (!out->pcmPlaying || out->pcmLost.load())
        return false;
    snd_pcm_sframes_t room = snd_pcm_avail_update(out->pcm);
    if (room < 0) {
        recoverAlsa(out, static_cast<int>(room));
        return false;
    }
    int64_t frames = room < out->pending ? room : out->pending;
    if (frames <= 0)
        return false;
    const int16_t* from = out->chunk + (kServerChunk - out->pending) * 2;
    snd_pcm_sframes_t wrote = snd_pcm_writei(out->pcm, from, static_cast<snd_pcm_uframes_t>(frames));
    if (wrote < 0) {
        recoverAlsa(out, static_cast<int>(wrote));
        return false;
    }
    out->pending -= wrote;
    out->pcmWritten += wrote;
    return wrote > 0;
}

void askAlsaTiming(plat::AudioOut* out)
{
    const int64_t now = plat::monotonicNs();
    if (now - out->reportAskedNs < 5000000)
        return;
    out->reportAskedNs = now;
    std::lock_guard<std::mutex> lock(out->pcmLock);
    if (out->pcmPlaying && !out->pcmLost.load())
        noteAlsaPosition(out);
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
        if (out->pcm) {
            askAlsaTiming(out);
            if (!feedAlsa(out))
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
    pa_sample_spec sampleFormat;
    sampleFormat.format = PA_SAMPLE_S16NE;
    sampleFormat.rate = static_cast<uint32_t>(out->rate);
    sampleFormat.channels = 2;
    out->streamFailed = false;
    out->stream = pa_stream_new(s_pulse.context, "Soundtrack", &sampleFormat, nullptr);
    if (!out->stream)
        return false;
    pa_stream_set_state_callback(out->stream, pulseStreamState, out);
    // The queue stays in the stream (no latency adjustment pushes it into the
    // sink's buffer), so that dropping the stream silences it at once.
    pa_buffer_attr attr;
    attr.maxlength = static_cast<uint32_t>(-1);
    attr.tlength = static_cast<uint32_t>(pa_usec_to_bytes(kServerQueueMs * 1000, &sampleFormat));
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

bool wantsAlsa()
{
    const char* named = std::getenv("SDL_AUDIODRIVER");
    return !named || !*named || std::strcmp(named, "alsa") == 0;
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
    if (wantsAlsa()) {
        // No sound server: ALSA's default device, which fails quietly
        // without a sound card (through the handler).
        snd_pcm_t* probe = nullptr;
        if (snd_pcm_open(&probe, "default", SND_PCM_STREAM_PLAYBACK, SND_PCM_NONBLOCK) < 0)
            return false;
        snd_pcm_close(probe);
        s_alsa = true;
        return true;
    }
    // SDL's other drivers (dummy, disk) when SDL_AUDIODRIVER names them.
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void stopAudioDriver()
{
    if (s_pulse.loop)
        disconnectPulse();
    else if (s_alsa)
        s_alsa = false;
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
    if (s_alsa) {
        AudioOut* out = new AudioOut();
        out->rate = rate;
        out->bufferFrames = bufferFrames;
        if (!openAlsaDevice(out)) {
            delete out;
            return nullptr;
        }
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
    if (out->device)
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
// What both outputs reset when playback starts at `startMs`: the source is
// put at that sample and the position counts on from there.
void restartSource(AudioOut* out, int startMs, int64_t frame)
{
    out->earlyEndMs.store(-1);
    out->sourceDone = false;
    out->pending = 0;
    out->startMs = startMs;
    out->lastMs.store(startMs);
    out->reportAskedNs = 0;
    if (out->source)
        plat::seekMp3Stream(out->source, frame);
}

void startServerOut(AudioOut* out, int startMs, int64_t frame)
{
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        pa_threaded_mainloop_lock(s_pulse.loop);
        closeServerStream(out);
        pa_threaded_mainloop_unlock(s_pulse.loop);
        restartSource(out, startMs, frame);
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

void startAlsaOut(AudioOut* out, int startMs, int64_t frame)
{
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        {
            std::lock_guard<std::mutex> pcm(out->pcmLock);
            // Whatever the device still had queued goes.
            snd_pcm_drop(out->pcm);
            if (snd_pcm_prepare(out->pcm) < 0)
                out->pcmLost.store(true);
            out->pcmWritten = 0;
            out->heard.reset(out->rate);
            out->pcmPlaying = true;
        }
        restartSource(out, startMs, frame);
        // A full buffer starts the device: no gap at the start.
        while (feedAlsa(out)) {
        }
    }
    out->wake.notify_one();
}

// The heard position from the ALSA device's reports, as for the server.
int alsaPositionMs(AudioOut* out)
{
    int last = out->lastMs.load();
    if (out->pcmLost.load())
        return last;
    int64_t frames = 0;
    {
        std::lock_guard<std::mutex> lock(out->pcmLock);
        if (!out->pcmPlaying)
            return last;
        frames = out->heard.heardFrames(monotonicNs());
    }
    int64_t ms = out->startMs + frames * 1000 / out->rate;
    if (ms > last) {
        last = static_cast<int>(ms);
        out->lastMs.store(last);
    }
    return last;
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
    if (out->pcm) {
        startAlsaOut(out, startMs > 0 ? startMs : 0, frame);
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
    if (out->pcm) {
        std::lock_guard<std::mutex> lock(out->fillLock);
        std::lock_guard<std::mutex> pcm(out->pcmLock);
        snd_pcm_drop(out->pcm);
        out->pcmPlaying = false;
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
    if (out->pcm)
        return alsaPositionMs(out);
    SDL_LockAudioDevice(out->device);
    int ms = out->clock.positionMs(monotonicNs());
    SDL_UnlockAudioDevice(out->device);
    return ms;
}

bool audioOutLost(AudioOut* out)
{
    if (out && out->pcm)
        return out->pcmLost.load();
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
    if (out->device)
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
    if (out->pcm)
        snd_pcm_close(out->pcm);
    delete out;
}

} // namespace plat
