// The soundtrack and the source of all time in the demo: plays vigildnb.mp3
// of the show's folder once from the start and answers the playback position
// in milliseconds.
// The whole file is decoded into memory at init and played by an SDL audio
// device. Without a device (no sound card) or without a readable file the
// position comes from a monotonic clock started by play, silently; a missing
// device is told once per process on stderr.
//
// Offline rendering (capture, timedemo) sets g_soundOffline before the demo
// starts: a CiSound constructed then opens no device and answers
// m_virtualTimeMs, which the offline renderer sets before each frame. Before
// play the live stream answers m_virtualTimeMs too, so that the frames before
// a later start (m_startMs) can be replayed on a virtual clock; play then
// starts the music, and its position, at m_startMs.
#pragma once

#include "platform/PlatAudio.h"
#include "platform/PlatPlaybackClock.h"

class CiLog;

// Read by the constructor into m_offline.
extern bool g_soundOffline;
// Set once the missing audio device has been reported on stderr, so that a
// full-screen restart does not report it again.
extern bool g_soundSilenceReported;

class CiSound {
public:
    CiSound();
    ~CiSound();

    void init();
    void play();
    int getTimeMs();

    char m_path[256];
    plat::Pcm* m_stream;      // the decoded track; null when opening failed
    CiLog* m_pLog;
    char m_tag[8];
    char m_dataDir[256];

    bool m_driverStarted;
    plat::AudioOut* m_pOut;   // the device; null without one (and offline)
    plat::PlaybackClock m_fallbackClock;  // monotonic, from play, when nothing plays
    bool m_playing;
    bool m_offline;
    int m_virtualTimeMs;
    int m_startMs;            // where in the track play starts
};
