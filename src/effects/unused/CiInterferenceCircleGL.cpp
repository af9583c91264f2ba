// SPDX-License-Identifier: MIT
#include "effects/unused/CiInterferenceCircleGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiInterferenceCircleGL::CiInterferenceCircleGL()
    : m_pLog(nullptr)
{
    // The destructor puts this tag before its message, so the log shows which effect a line came
    // from.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "ICGL:");
}

CiInterferenceCircleGL::~CiInterferenceCircleGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiInterferenceCircleGL'", m_tag);
}
