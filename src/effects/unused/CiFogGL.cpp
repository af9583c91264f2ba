// SPDX-License-Identifier: MIT
#include "effects/unused/CiFogGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiFogGL::CiFogGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "FGGL:");
}

// Only the log line is needed, since the class owns no resources.
CiFogGL::~CiFogGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiFogGL'", m_tag);
}
