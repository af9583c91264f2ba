/*
 * Sets the log tag and, when a log is attached, reports the object's destruction there.
 */
#include "effects/CiBumpEmbossGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiBumpEmbossGL::CiBumpEmbossGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "BEGL:");
}

CiBumpEmbossGL::~CiBumpEmbossGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiBumpEmbossGL'", m_tag);
}
