// SPDX-License-Identifier: MIT
#include "effects/unused/CiWheelGL.h"

#include "services/CiLog.h"

#include <cstdio>

// Sets only the log pointer and tag without calling GL, so no current context is needed.
CiWheelGL::CiWheelGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "WHGL:");
}

CiWheelGL::~CiWheelGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiWheelGL'", m_tag);
}
