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

// The heard position of a sound-server stream, from the server's reports of
// how much of it has been played (read position less the sink's latency).
// Reports come in steps of the server's processing period and arrive late by
// scheduling, so each one is a lower bound of the true line `played = c +
// elapsed time x rate`; the clock takes the highest c of the recent reports
// (those of the last 100 ms, at most 48: longer than PipeWire's usual
// periods, so that one of them followed a step closely; no longer, since a
// report that said too much while the server changed its period would hold
// the clock ahead as long as it counts) and runs on at the stream's rate
// between them. A report while the server holds playback (at the start,
// after an underrun) stops the clock at that point until playback runs
// again; and the clock never runs more than one
// step of the reports (one period), plus the time since the latest report,
// past the highest played position reported, so that a server that stalls
// while it still says it plays and answers stops the clock too.
class ServerClock {
public:
    ServerClock();
    void reset(int rate);
    void onReport(int64_t playedFrames, bool playing, int64_t nowNs);
    // Frames of the stream heard at nowNs; 0 before the first report.
    int64_t heardFrames(int64_t nowNs) const;

    static const int kReports = 48;
    int m_rate;
    bool m_playing;
    int64_t m_heldFrames;      // while not playing: where it stopped
    int64_t m_base[kReports];  // c of the recent reports: played - elapsed x rate
    int64_t m_played[kReports];
    int64_t m_at[kReports];    // when each was reported
    int64_t m_latestNs;        // time of the latest report
    int m_count;
    int m_next;
};

// Nanoseconds of the system's monotonic clock.
int64_t monotonicNs();

} // namespace plat
