// SPDX-License-Identifier: MIT
#include "effects/unused/CiShadowGL.h"

#include "services/CiLog.h"

#include <cstdio>

// The log is not passed in: m_pLog stays null until outside code assigns the public field.
CiShadowGL::CiShadowGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SHGL:");
}

CiShadowGL::~CiShadowGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiShadowGL'", m_tag);
}
