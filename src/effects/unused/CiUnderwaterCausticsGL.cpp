// SPDX-License-Identifier: MIT
#include "effects/unused/CiUnderwaterCausticsGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiUnderwaterCausticsGL::CiUnderwaterCausticsGL()
    : m_pLog(nullptr)
{
    // The size limit keeps at most seven characters plus the terminator; "UCGL:" needs six bytes
    // in all.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "UCGL:");
}

CiUnderwaterCausticsGL::~CiUnderwaterCausticsGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiUnderwaterCausticsGL'", m_tag);
}
