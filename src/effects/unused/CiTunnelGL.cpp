// SPDX-License-Identifier: MIT
#include "effects/unused/CiTunnelGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiTunnelGL::CiTunnelGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TNGL:");
}

// Frees nothing: the log is only borrowed, so deleting it is left to its owner.
CiTunnelGL::~CiTunnelGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiTunnelGL'", m_tag);
}
