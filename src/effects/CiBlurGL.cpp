#include "effects/CiBlurGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiBlurGL::CiBlurGL()
    : m_active(false), m_pHelp(nullptr), m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "BLGL:");
}

CiBlurGL::~CiBlurGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiBlurGL'", m_tag);
}

void CiBlurGL::create()
{
    if (m_pLog)
        m_pLog->write("%s creating 'CiBlurGL'", m_tag);
}
