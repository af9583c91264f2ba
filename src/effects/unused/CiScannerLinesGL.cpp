// SPDX-License-Identifier: MIT
#include "effects/unused/CiScannerLinesGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiScannerLinesGL::CiScannerLinesGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SLGL:");
}

CiScannerLinesGL::~CiScannerLinesGL()
{
    // Uses m_pLog as it stands at destruction, so a log assigned there has to outlive this object.
    ciLogLine(m_pLog, "%s deleting 'CiScannerLinesGL'", m_tag);
}
