// SPDX-License-Identifier: MIT
#include "effects/unused/CiUpScrollerGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiUpScrollerGL::CiUpScrollerGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "USGL:");
}

// Makes no GL call of its own and releases no resource, since the object holds none.
CiUpScrollerGL::~CiUpScrollerGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiUpScrollerGL'", m_tag);
}
