// SPDX-License-Identifier: MIT
#include "effects/unused/CiSplitScreenGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiSplitScreenGL::CiSplitScreenGL()
    : m_pLog(nullptr)
{
    // Filled at construction because the destructor prints the tag with %s, which needs a
    // terminated string.
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SSGL:");
}

CiSplitScreenGL::~CiSplitScreenGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiSplitScreenGL'", m_tag);
}
