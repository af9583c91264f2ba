// SPDX-License-Identifier: MIT
#include "effects/unused/CiDiffusionGL.h"

#include "services/CiLog.h"

#include <GL/gl.h>
#include <cstdio>

CiDiffusionGL::CiDiffusionGL()
    : m_pLog(nullptr)
{
    m_displayList = 0;
    m_pBuffer = nullptr;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "DFGL:");
}

CiDiffusionGL::~CiDiffusionGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiDiffusionGL'", m_tag);
    // The buffer is owned here and must come from new[] to match this delete.
    if (m_pBuffer) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
    }
    // Needs no check: 0 never names a display list, and GL ignores unused names.
    glDeleteLists(m_displayList, 1);
}
