// SPDX-License-Identifier: MIT
#include "effects/unused/CiMirrorGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiMirrorGL::CiMirrorGL()
    : m_pLog(nullptr)
{
    // Null marks that no buffer exists; the destructor relies on this to tell whether to free one.
    m_pBuffer = nullptr;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "MRGL:");
}

CiMirrorGL::~CiMirrorGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiMirrorGL'", m_tag);
    if (m_pBuffer) {
        delete[] m_pBuffer;
        m_pBuffer = nullptr;
    }
}
