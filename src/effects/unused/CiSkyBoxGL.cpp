// SPDX-License-Identifier: MIT
#include "effects/unused/CiSkyBoxGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiSkyBoxGL::CiSkyBoxGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SBGL:");
}

CiSkyBoxGL::~CiSkyBoxGL()
{
    // Members are destroyed only after this body, so m_tag is still readable for the log line.
    ciLogLine(m_pLog, "%s deleting 'CiSkyBoxGL'", m_tag);
}
