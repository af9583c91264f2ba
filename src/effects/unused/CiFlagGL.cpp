// SPDX-License-Identifier: MIT
#include "effects/unused/CiFlagGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiFlagGL::CiFlagGL()
    : m_pLog(nullptr)
{
    // snprintf would cut a longer tag to fit m_tag rather than overrun it.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "FLGL:");
}

CiFlagGL::~CiFlagGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiFlagGL'", m_tag);
}
