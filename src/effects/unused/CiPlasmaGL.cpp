// SPDX-License-Identifier: MIT
#include "effects/unused/CiPlasmaGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiPlasmaGL::CiPlasmaGL()
    : m_pLog(nullptr)
{
    // Five characters and a terminator; m_tag has room for two more.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "PMGL:");
}

CiPlasmaGL::~CiPlasmaGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiPlasmaGL'", m_tag);
}
