// Sound output on SDL2: the default audio driver, one device that plays a
// decoded track from memory in its callback, and the track position in
// milliseconds as the device has consumed it (PlaybackClock). On machines
// without a sound card the driver or the device fails to open, quietly (no
// alsa-lib or sound-server messages); callers then fall back to a monotonic clock.
#pragma once

#include "platform/PlatMp3.h"

namespace plat {

struct AudioOut;

// The first of PulseAudio and ALSA that starts, unless SDL_AUDIODRIVER names
// others; alsa-lib's own error messages are silenced for the whole process.
bool startAudioDriver();
void stopAudioDriver();

// A paused device: 16-bit stereo at `rate`, a power-of-two buffer. Null when
// no device can be opened.
AudioOut* openAudioOut(int rate, int bufferFrames);
// Hands the track to the device (converted to its rate when needed); the
// device does not own it. Null detaches it.
bool setAudioTrack(AudioOut* out, const Pcm* pcm);
// Starts playback at `startMs` into the track: the device hands over samples
// from there and the position counts on from there.
void startAudioOut(AudioOut* out, int startMs);
int audioPositionMs(AudioOut* out);
void closeAudioOut(AudioOut* out);

} // namespace plat
