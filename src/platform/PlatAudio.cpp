#include "platform/PlatAudio.h"

#include "platform/PlatPlaybackClock.h"

#include <SDL.h>
#include <alsa/asoundlib.h>
#include <cstdlib>
#include <cstring>

struct plat::AudioOut {
    SDL_AudioDeviceID device;
    int rate;
    int bufferFrames;
    const int16_t* samples;  // the track at the device's rate
    int64_t frames;
    int64_t cursor;          // next frame to hand over
    int16_t* converted;      // owned copy when the track needed a rate change
    PlaybackClock clock;
};

namespace {
void audioCallback(void* user, Uint8* stream, int length)
{
    plat::AudioOut* out = static_cast<plat::AudioOut*>(user);
    int64_t wanted = length / 4;
    out->clock.onCallback(wanted, plat::monotonicNs());
    int64_t available = out->samples && out->cursor < out->frames ? out->frames - out->cursor : 0;
    int64_t copied = available < wanted ? available : wanted;
    if (copied > 0)
        std::memcpy(stream, out->samples + out->cursor * 2, static_cast<size_t>(copied) * 4);
    // After the end the device goes on with silence, and the clock with it.
    if (copied < wanted)
        std::memset(stream + copied * 4, 0, static_cast<size_t>(wanted - copied) * 4);
    out->cursor += copied;
}

// alsa-lib reports every failed step of opening a missing card on stderr
// ("ALSA lib confmisc.c:...", eight lines per attempt); the caller reports the
// missing device once in its own words instead.
void quietAlsaError(const char*, int, const char*, int, const char*, ...)
{
}

int16_t* convertRate(const plat::Pcm* pcm, int rate, int64_t* frames)
{
    SDL_AudioStream* stream = SDL_NewAudioStream(AUDIO_S16SYS, 2, pcm->rate, AUDIO_S16SYS, 2, rate);
    if (!stream)
        return nullptr;
    int16_t* result = nullptr;
    if (SDL_AudioStreamPut(stream, pcm->samples, static_cast<int>(pcm->frames * 4)) == 0 &&
        SDL_AudioStreamFlush(stream) == 0) {
        int bytes = SDL_AudioStreamAvailable(stream);
        result = static_cast<int16_t*>(std::malloc(bytes > 0 ? bytes : 4));
        if (result) {
            int got = SDL_AudioStreamGet(stream, result, bytes);
            *frames = got > 0 ? got / 4 : 0;
        }
    }
    SDL_FreeAudioStream(stream);
    return result;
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
    out->device = SDL_OpenAudioDevice(nullptr, 0, &wanted, &obtained, 0);
    if (out->device == 0) {
        delete out;
        return nullptr;
    }
    out->rate = obtained.freq;
    out->bufferFrames = obtained.samples;
    out->clock.reset(out->rate, out->bufferFrames);
    return out;
}

bool setAudioTrack(AudioOut* out, const Pcm* pcm)
{
    if (!out)
        return false;
    SDL_LockAudioDevice(out->device);
    out->samples = nullptr;
    out->frames = 0;
    out->cursor = 0;
    SDL_UnlockAudioDevice(out->device);
    std::free(out->converted);
    out->converted = nullptr;
    if (!pcm || !pcm->samples)
        return true;
    const int16_t* samples = pcm->samples;
    int64_t frames = pcm->frames;
    if (pcm->rate != out->rate) {
        out->converted = convertRate(pcm, out->rate, &frames);
        if (!out->converted)
            return false;
        samples = out->converted;
    }
    SDL_LockAudioDevice(out->device);
    out->samples = samples;
    out->frames = frames;
    SDL_UnlockAudioDevice(out->device);
    return true;
}

void startAudioOut(AudioOut* out, int startMs)
{
    if (!out)
        return;
    int64_t startFrame = startMs > 0 ? static_cast<int64_t>(startMs) * out->rate / 1000 : 0;
    SDL_LockAudioDevice(out->device);
    out->cursor = startFrame < out->frames ? startFrame : out->frames;
    out->clock.startAt(startMs);
    SDL_UnlockAudioDevice(out->device);
    SDL_PauseAudioDevice(out->device, 0);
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

void closeAudioOut(AudioOut* out)
{
    if (!out)
        return;
    SDL_CloseAudioDevice(out->device);
    std::free(out->converted);
    delete out;
}

} // namespace plat
