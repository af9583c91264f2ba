/*
 * Keeps a tag for its log line, which the destructor skips while m_pLog is null.
 */
#include "effects/CiSkyBoxGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiSkyBoxGL::CiSkyBoxGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SBGL:");
}

CiSkyBoxGL::~CiSkyBoxGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiSkyBoxGL'", m_tag);
}
