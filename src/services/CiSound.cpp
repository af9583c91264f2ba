// SPDX-License-Identifier: MIT
#include "services/CiSound.h"

#include "services/CiLog.h"
#include "services/DataDir.h"
#include "services/ShowLength.h"

#include <cstdio>

bool g_soundSilenceReported = false;
bool g_soundRefusalReported = false;

namespace {
const int kMixRate = SOUND_MIX_RATE;
const int kBufferFrames = 1024;

// One line after opening: what the file holds and what of it is not sound.
void logInfo(CiLog* log, const char* tag, const plat::Mp3Info& info)
{
    char rates[96] = "";
    size_t used = 0;
    int told = info.rateCount < plat::Mp3Info::kMaxRates ? info.rateCount : plat::Mp3Info::kMaxRates;
    for (int i = 0; i < told && used < sizeof(rates); ++i)
        used += static_cast<size_t>(std::snprintf(rates + used, sizeof(rates) - used, "%s%d Hz",
                                                  i > 0 ? " then " : "", info.rates[i]));
    if (info.rateCount > told && used < sizeof(rates))
        std::snprintf(rates + used, sizeof(rates) - used, " and %d more rates", info.rateCount - told);
    ciLogLine(log, "%s %s, %s, %d channel%s, %lld.%03lld s, %lld bytes of tags, %lld bytes skipped as damage", tag,
              info.format, rates, info.channels, info.channels == 1 ? "" : "s",
              static_cast<long long>(info.lengthMs / 1000), static_cast<long long>(info.lengthMs % 1000),
              static_cast<long long>(info.tagBytes), static_cast<long long>(info.skippedBytes));
}
}

CiSound::CiSound()
    : m_stream(nullptr), m_info(), m_pLog(nullptr), m_driverStarted(false), m_pOut(nullptr), m_playing(false),
      m_paused(false), m_pausedMs(0), m_endReported(false), m_offline(false), m_virtualTimeMs(0),
      m_startMs(0), m_offsetMs(0), m_displayLeadMs(0), m_nextSceneMs(-1), m_nextSceneLeadMs(0), m_deviceLost(false)
{
    std::snprintf(m_path, sizeof(m_path), "%s", SOUND_TRACK_FILE);
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SOND:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", g_dataDir);
}

CiSound::~CiSound()
{
    ciLogLine(m_pLog, "%s deleting 'CiSound'", m_tag);
    // The device first (its thread lets go of the stream), then the stream and driver.
    plat::closeAudioOut(m_pOut);
    m_pOut = nullptr;
    plat::closeMp3Stream(m_stream);
    m_stream = nullptr;
    if (m_driverStarted)
        plat::stopAudioDriver();
    m_driverStarted = false;
}

void CiSound::init()
{
    ciLogLine(m_pLog, "%s creating 'CiSound'", m_tag);

    char scratch[256];
    char* text = m_pLog ? m_pLog->m_text : scratch;
    // A longer path is cut at the buffer's end (and then fails to open).
    if (std::snprintf(text, 256, "%s%s", m_dataDir, m_path) >= 256)
        text[255] = '\0';
    std::snprintf(m_path, sizeof(m_path), "%s", text);

    ciLogLine(m_pLog, "%s try to init FMOD", m_tag);

    // Offline the music clock is virtual: nothing is opened, nothing can fail.
    m_driverStarted = m_offline ? false : plat::startAudioDriver();
    bool driverOk = m_offline || m_driverStarted;
    ciLogLine(m_pLog, driverOk ? "%s success to set default driver" : "%s failed to set default driver", m_tag);

    if (!m_offline && m_driverStarted)
        m_pOut = plat::openAudioOut(kMixRate, kBufferFrames);
    bool mixerOk = m_offline || m_pOut != nullptr;
    ciLogLine(m_pLog, mixerOk ? "%s success to init sound system" : "%s failed to init sound system", m_tag);
    if (!mixerOk && !g_soundSilenceReported) {
        g_soundSilenceReported = true;
        std::fprintf(stderr, "ostravelle: no audio device: the show plays silently\n");
    }

    ciLogLine(m_pLog, "%s try to open '%s'", m_tag, m_path);
    m_stream = plat::openMp3Stream(m_path, m_pOut ? plat::audioOutRate(m_pOut) : kMixRate, &m_info);
    if (m_stream) {
        plat::setAudioSource(m_pOut, m_stream);
        ciLogLine(m_pLog, "%s succes to open '%s'", m_tag, m_path);
        logInfo(m_pLog, m_tag, m_info);
        // Known at once: the music ends before the show does.
        if (m_info.lengthMs < SHOW_END_MS)
            ciLogLine(m_pLog,
                      "%s '%s' ends at %lld.%03lld s, before the show's end at %lld s: "
                      "the show goes on silently after it",
                      m_tag, m_path, static_cast<long long>(m_info.lengthMs / 1000),
                      static_cast<long long>(m_info.lengthMs % 1000), static_cast<long long>(SHOW_END_MS / 1000));
    } else {
        ciLogLine(m_pLog, "%s failed to open '%s'", m_tag, m_path);
        // A file that is there but holds no sound this reads is told on
        // stderr too (a missing one counts among the show's failed files).
        if (!m_info.missing) {
            ciLogLine(m_pLog, "%s '%s' %s: the show plays silently", m_tag, m_path, m_info.found);
            if (!g_soundRefusalReported) {
                g_soundRefusalReported = true;
                std::fprintf(stderr, "ostravelle: '%s' %s: the show plays silently\n", m_path, m_info.found);
            }
        }
    }
}

void CiSound::play()
{
    if (m_playing)
        return;
    m_playing = true;
    if (m_offline)
        return;
    // Paused before play: the position waits at the start point.
    if (m_paused)
        m_pausedMs = m_startMs;
    else
        startAt(m_startMs > 0 ? m_startMs + m_offsetMs - deviceLeadMs() : 0);
}

void CiSound::pause()
{
    if (m_paused)
        return;
    if (m_playing && !m_offline)
        checkDeviceLost();
    if (m_offline)
        m_pausedMs = m_virtualTimeMs;
    else if (!m_playing)
        m_pausedMs = m_startMs;
    else if (hasDevice())
        m_pausedMs = pictureMs(plat::pauseAudioOut(m_pOut) + m_displayLeadMs);
    else
        m_pausedMs = pictureMs(m_fallbackClock.positionMs(plat::monotonicNs()));
    m_paused = true;
}

void CiSound::resume()
{
    if (!m_paused)
        return;
    m_paused = false;
    if (m_playing && !m_offline)
        startAt(m_pausedMs + m_offsetMs - deviceLeadMs());
}

void CiSound::seekTo(int ms)
{
    if (ms < 0)
        ms = 0;
    if (m_offline) {
        // The offline renderer sets the time of every frame; a jump shows
        // until the next one.
        m_virtualTimeMs = ms;
        m_pausedMs = ms;
    } else if (!m_playing) {
        m_startMs = ms;
        m_pausedMs = ms;
    } else if (m_paused) {
        m_pausedMs = ms;  // the music goes on from there at resume
    } else {
        startAt(ms + m_offsetMs - deviceLeadMs());
    }
}

int CiSound::getTimeMs()
{
    if (m_offline || !m_playing)
        return m_virtualTimeMs;
    if (m_paused)
        return m_pausedMs;
    checkDeviceLost();
    if (hasDevice()) {
        int endMs = plat::audioEarlyEndMs(m_pOut);
        if (endMs >= 0 && !m_endReported) {
            m_endReported = true;
            ciLogLine(m_pLog, "%s '%s' cannot be read on after %d.%03d s: the music ends there", m_tag, m_path,
                      endMs / 1000, endMs % 1000);
        }
        return leadPictureMs(plat::audioPositionMs(m_pOut));
    }
    return pictureMs(m_fallbackClock.positionMs(plat::monotonicNs()));
}

int CiSound::leadPictureMs(int heardMs) const
{
    const int oldMs = pictureMs(heardMs + m_displayLeadMs);
    if (m_nextSceneMs < 0)
        return oldMs;
    const int newMs = pictureMs(heardMs + m_nextSceneLeadMs);
    if (newMs >= m_nextSceneMs)
        return newMs;  // a frame of the next scene, on that scene's lead
    if (oldMs < m_nextSceneMs)
        return oldMs;  // still the old scene
    // The next scene draws faster: on its lead the frame would still be the
    // old scene's, on the old lead the new scene's frame would be seen too
    // soon. The side of the switch nearer the sound is drawn.
    return oldMs - (m_nextSceneMs - 1) <= m_nextSceneMs - newMs ? m_nextSceneMs - 1 : m_nextSceneMs;
}

int CiSound::pictureMs(int musicMs) const
{
    const int ms = musicMs - m_offsetMs;
    return ms > 0 ? ms : 0;
}

int CiSound::deviceLeadMs() const
{
    return hasDevice() ? m_displayLeadMs : 0;
}

bool CiSound::hasDevice() const
{
    return m_pOut && m_stream && !m_deviceLost;
}

void CiSound::checkDeviceLost()
{
    if (!hasDevice() || !plat::audioOutLost(m_pOut))
        return;
    const int musicMs = plat::audioPositionMs(m_pOut);
    const int showMs = pictureMs(musicMs + m_displayLeadMs);
    m_deviceLost = true;
    ciLogLine(m_pLog, "%s the sound device was lost at %d.%03d s: the show plays on silently", m_tag,
              showMs / 1000, showMs % 1000);
    std::fprintf(stderr, "ostravelle: the sound device was lost: the show plays on silently\n");
    // On from the picture's time, so that the show neither jumps nor waits.
    if (m_playing && !m_paused) {
        m_fallbackClock.reset(kMixRate, kBufferFrames);
        m_fallbackClock.startAt(musicMs + m_displayLeadMs);
        m_fallbackClock.startMonotonic(plat::monotonicNs());
    }
}

void CiSound::startAt(int ms)
{
    if (ms < 0)
        ms = 0;
    checkDeviceLost();
    if (hasDevice()) {
        plat::startAudioOut(m_pOut, ms);
    } else {
        m_fallbackClock.reset(kMixRate, kBufferFrames);
        m_fallbackClock.startAt(ms);
        m_fallbackClock.startMonotonic(plat::monotonicNs());
    }
}
