/*
 * Carries a log tag and, when m_pLog is set, logs a single line on destruction.
 */
#include "effects/CiWheelGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiWheelGL::CiWheelGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "WHGL:");
}

CiWheelGL::~CiWheelGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiWheelGL'", m_tag);
}
