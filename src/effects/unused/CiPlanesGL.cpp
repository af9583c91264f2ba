// SPDX-License-Identifier: MIT
#include "effects/unused/CiPlanesGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiPlanesGL::CiPlanesGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "PLGL:");
}

// m_pLog is used here, so the log must outlive this object if set.
CiPlanesGL::~CiPlanesGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiPlanesGL'", m_tag);
}
