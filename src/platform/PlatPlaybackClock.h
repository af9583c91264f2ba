// SPDX-License-Identifier: MIT
// The music position in milliseconds, from what the audio device has taken.
// Pure arithmetic on times passed in (nanoseconds of a monotonic clock), so
// that it can be driven by a test as well as by the audio callback.
//
// With a device: counting starts at the first callback (not at unpause: some
// sound servers call back late). The position is the frames handed to the
// device before the latest callback, plus the time since that callback (at
// most one buffer period), minus one buffer of output latency; it never goes
// backwards, and it keeps running through the silence after the track's end.
// Without a device: the time since start(). Either way the count can begin at
// a point inside the track (startAt): the position then runs from there.
#pragma once

#include <cstdint>

namespace plat {

class PlaybackClock {
public:
    PlaybackClock();

    // Device mode: rate in frames per second, the device's buffer in frames.
    void reset(int rate, int bufferFrames);
    // Monotonic mode: counts from this moment.
    void startMonotonic(int64_t nowNs);
    // The track position the count begins at; set after reset, before the
    // first callback or startMonotonic.
    void startAt(int ms);

    // Called by the audio callback, which is about to hand over `frames`.
    void onCallback(int64_t frames, int64_t nowNs);

    int positionMs(int64_t nowNs);

    bool m_monotonic;
    bool m_started;          // device mode: a callback has come
    int m_rate;
    int m_bufferFrames;
    int64_t m_framesBefore;  // handed before the latest callback
    int64_t m_framesLatest;  // handed by the latest callback
    int64_t m_latestNs;      // time of the latest callback, or of start()
    int m_startMs;           // where in the track the count began
    int m_lastMs;            // last answer, so the position never goes back
};

// Nanoseconds of the system's monotonic clock.
int64_t monotonicNs();

} // namespace plat
