// SPDX-License-Identifier: MIT
#include "effects/unused/CiBitmapFontGL.h"

#include "services/CiLog.h"

#include <GL/gl.h>
#include <cstdio>

CiBitmapFontGL::CiBitmapFontGL()
    : m_pLog(nullptr)
{
    m_listBase = 0;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "BMGL:");
}

CiBitmapFontGL::~CiBitmapFontGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiBitmapFontGL'", m_tag);
    // Base 0 means no lists were made; deleting from 0 would hit lists of others.
    if (m_listBase != 0)
        glDeleteLists(m_listBase, 96);
}
