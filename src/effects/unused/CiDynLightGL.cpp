// SPDX-License-Identifier: MIT
#include "effects/unused/CiDynLightGL.h"

#include "services/CiLog.h"

#include <cstdio>

// m_pLog starts null and is public, so a log is attached from outside after construction.
CiDynLightGL::CiDynLightGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "DYGL:");
}

CiDynLightGL::~CiDynLightGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiDynLightGL'", m_tag);
}
