// SPDX-License-Identifier: MIT
// The demo clock: once per frame it reads the music position and keeps the
// current time and the time since the previous frame, both in milliseconds.
#pragma once

class CiLog;
class CiSound;

class CiTimer {
public:
    CiTimer();
    ~CiTimer();

    void init();
    int getMusicTime();
    // The once-per-frame clock step: now, delta, previous.
    void step();

    float m_now;
    float m_prev;
    float m_delta;
    CiLog* m_pLog;
    CiSound* m_pSound;
    char m_tag[8];
};
