// SPDX-License-Identifier: MIT
#include "platform/PlatPlaybackClock.h"

#include <time.h>

namespace plat {

PlaybackClock::PlaybackClock()
    : m_monotonic(false), m_started(false), m_rate(44100), m_bufferFrames(1024), m_framesBefore(0),
      m_framesLatest(0), m_latestNs(0), m_startMs(0), m_lastMs(0)
{
}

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

void PlaybackClock::startAt(int ms)
{
    m_startMs = ms > 0 ? ms : 0;
    if (m_lastMs < m_startMs)
        m_lastMs = m_startMs;
}

void PlaybackClock::onCallback(int64_t frames, int64_t nowNs)
{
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
        int64_t frames = m_framesBefore + elapsedFrames - m_bufferFrames;
        ms += frames > 0 ? frames * 1000 / m_rate : 0;
    }
    if (ms > m_lastMs)
        m_lastMs = static_cast<int>(ms);
    return m_lastMs;
}

int64_t monotonicNs()
{
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<int64_t>(now.tv_sec) * 1000000000 + now.tv_nsec;
}

} // namespace plat
