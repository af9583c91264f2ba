#include "services/CiTimer.h"

#include "services/CiLog.h"
#include "services/CiSound.h"

#include <cstdio>

CiTimer::CiTimer() : m_now(0.0f), m_prev(0.0f), m_delta(0.0f), m_pLog(nullptr), m_pSound(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TIME:");
}

CiTimer::~CiTimer()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiTimer'", m_tag);
}

void CiTimer::init()
{
    if (m_pLog)
        m_pLog->write("%s creating 'CiTimer'", m_tag);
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
