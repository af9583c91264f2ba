/*
 * Does no drawing here: construction sets the log tag, destruction reports itself if a log was
 * attached.
 */
#include "effects/CiScannerLinesGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiScannerLinesGL::CiScannerLinesGL()
    : m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "SLGL:");
}

CiScannerLinesGL::~CiScannerLinesGL()
{
    if (m_pLog)
        m_pLog->write("%s deleting 'CiScannerLinesGL'", m_tag);
}
