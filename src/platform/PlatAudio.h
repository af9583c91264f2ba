// SPDX-License-Identifier: MIT
// Sound output on SDL2: the default audio driver, one device that plays an
// MP3 stream, and the track position in milliseconds as the device has
// consumed it (PlaybackClock). A thread of the device decodes ahead into a
// ring of a few hundred milliseconds; the device's callback only copies from
// the ring. On machines without a sound card the driver or the device fails
// to open, quietly (no alsa-lib or sound-server messages); callers then fall
// back to a monotonic clock.
#pragma once

#include "platform/PlatMp3.h"

namespace plat {

struct AudioOut;

// Frames of the ring between the decoding thread and the device (about
// 370 ms at 44.1 kHz).
const int kAudioRingFrames = 16384;

// The first of PulseAudio and ALSA that starts, unless SDL_AUDIODRIVER names
// others; alsa-lib's own error messages are silenced for the whole process.
bool startAudioDriver();
void stopAudioDriver();

// A paused device: 16-bit stereo at `rate`, a power-of-two buffer. Null when
// no device can be opened.
AudioOut* openAudioOut(int rate, int bufferFrames);
int audioOutRate(const AudioOut* out);
// Hands the stream (decoding to audioOutRate) to the device, which does not
// own it; null detaches it. Playback starts with startAudioOut.
bool setAudioSource(AudioOut* out, Mp3Stream* stream);
// Starts playback at `startMs` into the track (also to resume after a pause,
// or to jump while playing): the stream is repositioned to that very sample,
// the ring refilled, and the position counts on from there.
void startAudioOut(AudioOut* out, int startMs);
// Stops the device and answers the position it stopped at.
int pauseAudioOut(AudioOut* out);
int audioPositionMs(AudioOut* out);
// The track position where the sound ended because the file could not be
// read on (damaged, cut short while playing); -1 while it has not.
int audioEarlyEndMs(AudioOut* out);
void closeAudioOut(AudioOut* out);

} // namespace plat
