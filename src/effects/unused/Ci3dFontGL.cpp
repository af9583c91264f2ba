// SPDX-License-Identifier: MIT
#include "effects/unused/Ci3dFontGL.h"

#include "services/CiLog.h"

#include <GL/gl.h>
#include <cstdio>

Ci3dFontGL::Ci3dFontGL()
    : m_pLog(nullptr)
{
    m_fontName[0] = '\0';
    m_listBase = 0;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "3FGL:");
}

Ci3dFontGL::~Ci3dFontGL()
{
    ciLogLine(m_pLog, "%s deleting 'Ci3dFontGL' -> '%s'", m_tag, m_fontName);
    // Base 0 means no lists were made; deleting from 0 would hit lists of others.
    if (m_listBase != 0)
        glDeleteLists(m_listBase, 256);
}
