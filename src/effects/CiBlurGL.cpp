// SPDX-License-Identifier: MIT
#include "effects/CiBlurGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiBlurGL::CiBlurGL()
    : m_active(false), m_pHelp(nullptr), m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "BLGL:");
}

// A log pointer set on this object must outlive it, because the destructor still passes it to the
// logger.
CiBlurGL::~CiBlurGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiBlurGL'", m_tag);
}

void CiBlurGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiBlurGL'", m_tag);
}
