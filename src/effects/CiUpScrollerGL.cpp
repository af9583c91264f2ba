/*
 * Sets its log tag at construction and, given a non-null m_pLog, records its own deletion.
 */
#include "effects/CiUpScrollerGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiUpScrollerGL::CiUpScrollerGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "USGL:");
}

CiUpScrollerGL::~CiUpScrollerGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiUpScrollerGL'", m_tag);
}
