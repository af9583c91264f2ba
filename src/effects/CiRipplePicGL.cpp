/*
 * Prepares a log tag and, on destruction, writes one line through m_pLog unless it is null.
 */
#include "effects/CiRipplePicGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiRipplePicGL::CiRipplePicGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "RPGL:");
}

CiRipplePicGL::~CiRipplePicGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiRipplePicGL'", m_tag);
}
