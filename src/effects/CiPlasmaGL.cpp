/*
 * Holds only set-up and tear-down: a log tag, and a farewell line if m_pLog is set.
 */
#include "effects/CiPlasmaGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiPlasmaGL::CiPlasmaGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "PMGL:");
}

CiPlasmaGL::~CiPlasmaGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiPlasmaGL'", m_tag);
}
