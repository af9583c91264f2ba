// SPDX-License-Identifier: MIT
#include "services/CiTimer.h"

#include "services/CiLog.h"
#include "services/CiSound.h"

#include <cstdio>

// Turns the sound's position into a frame clock. step() subtracts the previous reading from the
// new one, so the first delta counts from 0, a backward seek gives a negative delta, and without a
// sound the time is 0.
CiTimer::CiTimer() : m_now(0.0f), m_prev(0.0f), m_delta(0.0f), m_pLog(nullptr), m_pSound(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TIME:");
}

CiTimer::~CiTimer()
{
    ciLogLine(m_pLog, "%s deleting 'CiTimer'", m_tag);
}

void CiTimer::init()
{
    ciLogLine(m_pLog, "%s creating 'CiTimer'", m_tag);
}

int CiTimer::getMusicTime()
{
    return m_pSound ? m_pSound->getTimeMs() : 0;
}

void CiTimer::step()
{
    m_now = static_cast<float>(getMusicTime());
    m_delta = m_now - m_prev;
    m_prev = m_now;
}
