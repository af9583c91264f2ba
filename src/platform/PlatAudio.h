// SPDX-License-Identifier: MIT
// Sound output: one device that plays an MP3 stream, and the track position
// in milliseconds of the sound the listener hears now.
// The default path is the sound server (PulseAudio, or PipeWire's PulseAudio
// service, through libpulse): the position is the server's own account of
// what it has played of the stream, its latency and underruns included, and
// a pause drops what it still had queued. Without a server, or when
// SDL_AUDIODRIVER names another driver, SDL plays (ALSA by default): its
// callback fills the device from a ring of a few hundred milliseconds, and
// the position is counted from what the device took (PlaybackClock).
// A thread of the device decodes ahead either way. On machines without a
// sound card the driver or the device fails to open, quietly (no alsa-lib or
// sound-server messages); callers then fall back to a monotonic clock.
#pragma once

#include "platform/PlatMp3.h"

namespace plat {

struct AudioOut;

// Frames of the ring between the decoding thread and the device (about
// 370 ms at 44.1 kHz).
const int kAudioRingFrames = 16384;

// The sound server when one answers, else ALSA through SDL; SDL_AUDIODRIVER
// set to "pulseaudio" means the server only, any other name that SDL driver.
// alsa-lib's own error messages are silenced for the whole process.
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
// The sound server went away (or refused the stream): the position stays
// where the heard sound stopped, and nothing plays any more.
bool audioOutLost(AudioOut* out);
// The track position where the sound ended because the file could not be
// read on (damaged, cut short while playing); -1 while it has not.
int audioEarlyEndMs(AudioOut* out);
void closeAudioOut(AudioOut* out);

} // namespace plat
