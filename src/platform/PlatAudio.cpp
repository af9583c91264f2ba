// SPDX-License-Identifier: MIT
#include "platform/PlatAudio.h"

#include "platform/PlatPlaybackClock.h"

#include <SDL.h>
#include <alsa/asoundlib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <mutex>
#include <thread>

namespace {
// Frames decoded per turn of the filling thread.
const int64_t kFillChunk = 2048;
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
    int64_t got = plat::readMp3Stream(out->source, out->ring + at * 2, count);
    out->written.store(written + got, std::memory_order_release);
    if (got < count) {
        out->sourceDone = true;
        if (plat::mp3StreamEndedEarly(out->source))
            out->earlyEndMs.store(static_cast<int>(plat::mp3StreamPosition(out->source) * 1000 / out->rate));
        return false;
    }
    return true;
}

void runFiller(plat::AudioOut* out)
{
    std::unique_lock<std::mutex> lock(out->fillLock);
    while (!out->quit) {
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
}

namespace plat {

bool startAudioDriver()
{
    // SDL loads the same libasound this program links, so the handler holds
    // for SDL's ALSA driver too, and stays for every later start.
    snd_lib_error_set_handler(quietAlsaError);
    // Only drivers that fail quietly without a sound card: PulseAudio (also
    // served by PipeWire) and ALSA (quiet through the handler). SDL would try
    // sndio next, which prints its own failure. SDL_AUDIODRIVER in the
    // environment still wins over this hint.
    SDL_SetHint(SDL_HINT_AUDIODRIVER, "pulseaudio,alsa");
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

void stopAudioDriver()
{
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

AudioOut* openAudioOut(int rate, int bufferFrames)
{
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
    SDL_PauseAudioDevice(out->device, 1);
    std::lock_guard<std::mutex> lock(out->fillLock);
    out->source = stream;
    out->sourceDone = false;
    out->written.store(0);
    out->taken.store(0);
    out->earlyEndMs.store(-1);
    return true;
}

void startAudioOut(AudioOut* out, int startMs)
{
    if (!out)
        return;
    // Paused, the callback neither runs nor will run: the ring is the caller's.
    SDL_PauseAudioDevice(out->device, 1);
    int64_t frame = startMs > 0 ? static_cast<int64_t>(startMs) * out->rate / 1000 : 0;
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
    SDL_PauseAudioDevice(out->device, 1);
    return ms;
}

int audioPositionMs(AudioOut* out)
{
    if (!out)
        return 0;
    SDL_LockAudioDevice(out->device);
    int ms = out->clock.positionMs(monotonicNs());
    SDL_UnlockAudioDevice(out->device);
    return ms;
}

int audioEarlyEndMs(AudioOut* out)
{
    return out ? out->earlyEndMs.load() : -1;
}

void closeAudioOut(AudioOut* out)
{
    if (!out)
        return;
    SDL_CloseAudioDevice(out->device);
    {
        std::lock_guard<std::mutex> lock(out->fillLock);
        out->quit = true;
    }
    out->wake.notify_one();
    out->filler.join();
    delete out;
}

} // namespace plat
