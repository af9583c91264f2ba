// SPDX-License-Identifier: MIT
#include "effects/unused/CiSkyDomeGL.h"

#include "services/CiLog.h"

#include <GL/gl.h>
#include <cstdio>

CiSkyDomeGL::CiSkyDomeGL()
    : m_pLog(nullptr)
{
    m_displayList = 0;
    m_pBuffer = nullptr;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SDGL:");
}

CiSkyDomeGL::~CiSkyDomeGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiSkyDomeGL'", m_tag);
    // The buffer is owned here and released with delete[], so it must come from new[].
    if (m_pBuffer) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
    }
    // Zero means no list was made; otherwise the owning GL context must still be current.
    if (m_displayList != 0)
        glDeleteLists(m_displayList, 1);
}
