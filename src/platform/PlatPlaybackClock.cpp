// SPDX-License-Identifier: MIT
#include "platform/PlatPlaybackClock.h"

#include <time.h>

namespace plat {

PlaybackClock::PlaybackClock()
    : m_monotonic(false), m_started(false), m_rate(44100), m_bufferFrames(1024), m_framesBefore(0),
      m_framesLatest(0), m_latestNs(0), m_startMs(0), m_lastMs(0)
{
}

// Wipes all state, the start offset included, so it has to come before startAt and startMonotonic.
// The positive fallback for the rate also guards the division in positionMs.
void PlaybackClock::reset(int rate, int bufferFrames)
{
    *this = PlaybackClock();
    m_rate = rate > 0 ? rate : 44100;
    m_bufferFrames = bufferFrames > 0 ? bufferFrames : 1024;
}

void PlaybackClock::startMonotonic(int64_t nowNs)
{
    m_monotonic = true;
    m_started = true;
    m_latestNs = nowNs;
}

// Raises the last reported position too, so positionMs returns the offset even before the clock
// has started.
void PlaybackClock::startAt(int ms)
{
    m_startMs = ms > 0 ? ms : 0;
    if (m_lastMs < m_startMs)
        m_lastMs = m_startMs;
}

void PlaybackClock::onCallback(int64_t frames, int64_t nowNs)
{
    // The latest callback's frames are kept apart until the next one arrives; positionMs estimates
    // progress since the latest from elapsed time.
    if (m_started)
        m_framesBefore += m_framesLatest;
    m_started = true;
    m_framesLatest = frames;
    m_latestNs = nowNs;
}

int PlaybackClock::positionMs(int64_t nowNs)
{
    if (!m_started)
        return m_lastMs;
    int64_t elapsedNs = nowNs - m_latestNs;
    if (elapsedNs < 0)
        elapsedNs = 0;
    int64_t ms = m_startMs;
    if (m_monotonic) {
        ms += elapsedNs / 1000000;
    } else {
        int64_t elapsedFrames = elapsedNs * m_rate / 1000000000;
        if (elapsedFrames > m_bufferFrames)
            elapsedFrames = m_bufferFrames;
        // One buffer is subtracted as latency. At 44100 Hz with 1024-frame callbacks, 10 ms after
        // the second one: 1024 + 441 - 1024 = 441 frames, so 10 ms.
        int64_t frames = m_framesBefore + elapsedFrames - m_bufferFrames;
        ms += frames > 0 ? frames * 1000 / m_rate : 0;
    }
    // Callback jitter can make the estimate drop; the position then holds until the estimate
    // passes it again.
    if (ms > m_lastMs)
        m_lastMs = static_cast<int>(ms);
    return m_lastMs;
}

ServerClock::ServerClock()
    : m_rate(44100), m_playing(false), m_heldFrames(0), m_base(), m_played(), m_at(),
      m_latestNs(0), m_count(0), m_next(0)
{
}

void ServerClock::reset(int rate)
{
    *this = ServerClock();
    m_rate = rate > 0 ? rate : 44100;
}

namespace {
int64_t framesAt(int64_t ns, int rate)
{
    // Whole seconds apart, so that the product stays far inside 64 bits.
    return ns / 1000000000 * rate + ns % 1000000000 * rate / 1000000000;
}
}

void ServerClock::onReport(int64_t playedFrames, bool playing, int64_t nowNs)
{
    // A stop empties the ring, so reports from before a pause never mix with those after it.
    if (!playing) {
        m_playing = false;
        m_heldFrames = playedFrames;
        m_count = 0;
        m_next = 0;
        return;
    }
    m_playing = true;
    // Played frames less the clock's own frames: constant while playback keeps pace, lower when a
    // report lags.
    m_base[m_next] = playedFrames - framesAt(nowNs, m_rate);
    m_played[m_next] = playedFrames;
    m_at[m_next] = nowNs;
    m_latestNs = nowNs;
    m_next = (m_next + 1) % kReports;
    if (m_count < kReports)
        ++m_count;
}

int64_t ServerClock::heardFrames(int64_t nowNs) const
{
    if (!m_playing || m_count == 0)
        return m_heldFrames;
    // The recent reports, newest first; the newest always counts.
    const int64_t kWindowNs = 100000000;
    int64_t best = 0;
    int64_t highest = 0;
    int64_t step = 0;  // the largest advance between two consecutive reports: one period
    for (int k = 1; k <= m_count; ++k) {
        const int i = (m_next - k + kReports) % kReports;
        if (k > 1 && m_at[i] < m_latestNs - kWindowNs)
            break;
        // The largest base is the least delayed report. At 48000 Hz, 4800 frames at 1.000 s give
        // -43200; 4800 again at 1.010 s give -43680, so -43200 wins.
        if (k == 1 || m_base[i] > best)
            best = m_base[i];
        if (k == 1 || m_played[i] > highest)
            highest = m_played[i];
        // The older report may lie outside the window; it still serves to measure the step.
        if (k < m_count) {
            const int older = (m_next - k - 1 + kReports) % kReports;
            if (m_played[i] - m_played[older] > step)
                step = m_played[i] - m_played[older];
        }
    }
    int64_t frames = best + framesAt(nowNs, m_rate);
    // A server that stops answering (its process stopped, not only its
    // playback) stops the clock too, a window's time after its last word.
    int64_t sinceNs = nowNs > m_latestNs ? nowNs - m_latestNs : 0;
    if (sinceNs > kWindowNs)
        sinceNs = kWindowNs;
    // Extrapolation may lead the highest report by at most one step plus the time since the latest
    // report.
    const int64_t most = highest + step + framesAt(sinceNs, m_rate);
    if (frames > most)
        frames = most;
    return frames > 0 ? frames : 0;
}

int64_t monotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace plat
