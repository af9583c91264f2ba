// SPDX-License-Identifier: MIT
#include "effects/unused/CiRipplePicGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiRipplePicGL::CiRipplePicGL()
    : m_pLog(nullptr)
{
    // "RPGL:" and its terminator take six of the eight bytes; a tag over seven characters would be
    // cut.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "RPGL:");
}

CiRipplePicGL::~CiRipplePicGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiRipplePicGL'", m_tag);
}
