// SPDX-License-Identifier: MIT
// The soundtrack and the source of all time in the demo: plays vigildnb.mp3
// of the show's folder from the start and answers the playback position in
// milliseconds.
// init checks the file (nothing is decoded yet); the device's own thread
// decodes it while it plays, a few hundred milliseconds ahead. Without a
// device (no sound card) or without a readable file the position comes from a
// monotonic clock started by play, silently; a missing device is told once
// per process on stderr, and so is a file that is there but holds no sound
// this reads (what it holds instead is named). A soundtrack shorter than the
// show is told in the log at init, once. A file that cannot be read on
// partway (a read fails, it is cut short while playing) ends the sound there
// with one log line; the position runs on regardless.
//
// Offline rendering (capture, timedemo): the creator sets m_offline before
// init; such a stream opens no device and answers
// m_virtualTimeMs, which the offline renderer sets before each frame. Before
// play the live stream answers m_virtualTimeMs too, so that the frames before
// a later start (m_startMs) can be replayed on a virtual clock; play then
// starts the music, and its position, at m_startMs.
//
// pause and resume stop and continue the music and its position; seekTo
// moves both to a point of the track, paused or playing, the music then going
// on from exactly that sample.
//
// With a device the position is that of the sound heard now, plus
// m_displayLeadMs, the time a frame drawn now takes to reach the screen
// (measured by the live loop): a frame shows the music heard while it is
// seen. The live loop also names where the next scene begins
// (m_nextSceneMs) and the lead its first frame will take (m_nextSceneLeadMs):
// a frame that will show that scene is read that far ahead instead. A device
// or sound server lost while playing is told once in the log
// and on stderr, and the position goes on from where the sound stopped, on the
// silent clock.
#pragma once

#include "platform/PlatAudio.h"
#include "platform/PlatPlaybackClock.h"

class CiLog;

// The soundtrack's file in the show's folder, and the rate the show decodes
// it at when no device asks for another (every offline run).
const char* const SOUND_TRACK_FILE = "vigildnb.mp3";
const int SOUND_MIX_RATE = 44100;

// Set once the missing audio device has been reported on stderr, so that a
// full-screen restart does not report it again.
extern bool g_soundSilenceReported;
// Set once a soundtrack that holds no sound this reads has been reported on
// stderr, for the same reason.
extern bool g_soundRefusalReported;

class CiSound {
public:
    CiSound();
    ~CiSound();

    void init();
    void play();
    void pause();
    void resume();
    void seekTo(int ms);
    int getTimeMs();

    // Starts the device, or the silent clock, at ms.
    void startAt(int ms);
    int pictureMs(int musicMs) const;
    // The picture time of a frame drawn now while heardMs of music is heard:
    // ahead by the lead of the scene the frame will show.
    int leadPictureMs(int heardMs) const;
    // What the device adds to the heard position: the display lead while
    // the sound plays through a device, nothing on the silent clock.
    int deviceLeadMs() const;
    bool hasDevice() const;
    // Once the device is lost: one log line, one stderr line, and the silent
    // clock from the music position where the sound stopped.
    void checkDeviceLost();

    char m_path[256];
    plat::Mp3Stream* m_stream;  // the open track; null when opening failed
    plat::Mp3Info m_info;
    CiLog* m_pLog;
    char m_tag[8];
    char m_dataDir[256];

    bool m_driverStarted;
    plat::AudioOut* m_pOut;   // the device; null without one (and offline)
    plat::PlaybackClock m_fallbackClock;  // monotonic, from play, when nothing plays
    bool m_playing;
    bool m_paused;
    int m_pausedMs;           // the position while paused
    bool m_endReported;       // the early end of the sound has been logged
    bool m_offline;
    int m_virtualTimeMs;
    int m_startMs;            // where in the track play starts
    // Live: the position answered (the picture's time) is the music's minus
    // this, the user's trim on top of the measured latency; a start, resume
    // or seek puts the music this far ahead of the picture's time.
    int m_offsetMs;
    int m_displayLeadMs;      // live, with a device: see above
    int m_nextSceneMs;        // picture time the next scene begins at; -1: none named
    int m_nextSceneLeadMs;    // the lead the first frame of that scene will take
    bool m_deviceLost;
};
