// SPDX-License-Identifier: MIT
#include "effects/unused/CiBumpEmbossGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiBumpEmbossGL::CiBumpEmbossGL()
    : m_pLog(nullptr)
{
    // The tag has five characters plus the terminator, so it fits m_tag's eight bytes uncut.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "BEGL:");
}

CiBumpEmbossGL::~CiBumpEmbossGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiBumpEmbossGL'", m_tag);
}
