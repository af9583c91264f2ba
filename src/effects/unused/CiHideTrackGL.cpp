// SPDX-License-Identifier: MIT
#include "effects/unused/CiHideTrackGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiHideTrackGL::CiHideTrackGL()
    : m_pLog(nullptr)
{
    m_pBuffer = nullptr;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "HTGL:");
}

CiHideTrackGL::~CiHideTrackGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiHideTrackGL'", m_tag);
    // This object owns the buffer, so whoever fills m_pBuffer must allocate it with new[] and not
    // free it.
    if (m_pBuffer) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
    }
}
