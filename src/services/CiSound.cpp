#include "services/CiSound.h"

#include "assets/CiDataPath.h"  // g_dataDir: the show's folder, chosen at start
#include "services/CiLog.h"

#include <cstdio>

bool g_soundOffline = false;
bool g_soundSilenceReported = false;

namespace {
const int kMixRate = 44100;
const int kBufferFrames = 1024;
}

CiSound::CiSound()
    : m_stream(nullptr), m_pLog(nullptr), m_driverStarted(false), m_pOut(nullptr), m_playing(false),
      m_offline(g_soundOffline), m_virtualTimeMs(0), m_startMs(0)
{
    std::snprintf(m_path, sizeof(m_path), "%s", "vigildnb.mp3");
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SOND:");
    std::snprintf(m_dataDir, sizeof(m_dataDir), "%s", g_dataDir);
}

CiSound::~CiSound()
{
    ciLogLine(m_pLog, "%s deleting 'CiSound'", m_tag);
    // Stream first (the device lets go of the track), then the device and driver.
    plat::setAudioTrack(m_pOut, nullptr);
    if (m_stream) {
        plat::freePcm(m_stream);
        delete m_stream;
        m_stream = nullptr;
    }
    plat::closeAudioOut(m_pOut);
    m_pOut = nullptr;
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
    plat::Pcm* pcm = new plat::Pcm;
    if (plat::decodeMp3(m_path, pcm)) {
        m_stream = pcm;
        if (m_pOut && !plat::setAudioTrack(m_pOut, m_stream)) {
            // A track the device cannot take plays nowhere: run on the silent clock.
            plat::closeAudioOut(m_pOut);
            m_pOut = nullptr;
        }
        ciLogLine(m_pLog, "%s succes to open '%s'", m_tag, m_path);
    } else {
        delete pcm;
        ciLogLine(m_pLog, "%s failed to open '%s'", m_tag, m_path);
    }
}

void CiSound::play()
{
    if (m_playing)
        return;
    m_playing = true;
    if (m_offline)
        return;
    if (m_pOut && m_stream) {
        plat::startAudioOut(m_pOut, m_startMs);
    } else {
        m_fallbackClock.startAt(m_startMs);
        m_fallbackClock.startMonotonic(plat::monotonicNs());
    }
}

int CiSound::getTimeMs()
{
    if (m_offline || !m_playing)
        return m_virtualTimeMs;
    if (m_pOut && m_stream)
        return plat::audioPositionMs(m_pOut);
    return m_fallbackClock.positionMs(plat::monotonicNs());
}
