// SPDX-License-Identifier: MIT
#include "effects/unused/CiAviGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiAviGL::CiAviGL()
    : m_pLog(nullptr)
{
    m_open = false;
    m_fileName[0] = '\0';
    std::snprintf(m_tag, sizeof(m_tag), "%s", "AVGL:");
}

CiAviGL::~CiAviGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiAviGL'", m_tag);
    closeVideo();
}

// The video handles of the original platform have no counterpart here; what
// remains of closing is the log line and the flag.
void CiAviGL::closeVideo()
{
    if (!m_open)
        return;
    ciLogLine(m_pLog, "%s closing '%s'", m_tag, m_fileName);
    m_open = false;
}
