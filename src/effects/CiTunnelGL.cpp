/*
 * Only construction and destruction live here; the latter logs one tagged line when m_pLog allows.
 */
#include "effects/CiTunnelGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiTunnelGL::CiTunnelGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TNGL:");
}

CiTunnelGL::~CiTunnelGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiTunnelGL'", m_tag);
}
