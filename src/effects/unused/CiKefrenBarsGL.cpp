// SPDX-License-Identifier: MIT
#include "effects/unused/CiKefrenBarsGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiKefrenBarsGL::CiKefrenBarsGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "KBGL:");
}

// Nothing to release: the log pointer is only borrowed and is not deleted here.
CiKefrenBarsGL::~CiKefrenBarsGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiKefrenBarsGL'", m_tag);
}
