// SPDX-License-Identifier: MIT
#include "effects/unused/CiLensFlareGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiLensFlareGL::CiLensFlareGL()
    : m_pLog(nullptr)
{
    // Set once here and read by the destructor, so it must stay a terminated string.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "LFGL:");
}

CiLensFlareGL::~CiLensFlareGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiLensFlareGL'", m_tag);
}
