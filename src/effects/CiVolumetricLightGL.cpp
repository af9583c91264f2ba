// SPDX-License-Identifier: MIT
#include "effects/CiVolumetricLightGL.h"

#include "render/CiHelpGL.h"
#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"

#include <cmath>
#include <cstring>

CiVolumetricLightGL::CiVolumetricLightGL()
    : m_textureSlot(6656), m_maskSlot(6657), m_intensity(1.0f), m_active(true), m_phase(0.0f),
      m_phaseSpeed(0.25f), m_pTexManager(nullptr), m_pQuadrics(nullptr), m_pHelp(nullptr),
      m_pLog(nullptr)
{
    // An update before create would read 0 from this table and so set the intensity to 0.
    std::memset(m_intensityTable, 0, sizeof(m_intensityTable));
    std::strcpy(m_tag, "VLGL:");
}

CiVolumetricLightGL::~CiVolumetricLightGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiVolumetricLightGL'", m_tag);
}

// m_intensity scales the whole table here and is overwritten by each active update, so a different
// strength must be set before this call.
void CiVolumetricLightGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiVolumetricLightGL'", m_tag);
    // One full period over the table. At intensity 1, entry 0 is 1.0, entry 256 is sin(1) + 1,
    // about 1.84, and entry 768 about 0.16.
    const double step = 2.0 * M_PI / TABLE_SIZE;
    for (int i = 0; i < TABLE_SIZE; ++i)
        m_intensityTable[i] =
            static_cast<float>((std::sin(std::sin(i * step)) + 1.0) * m_intensity);
    if (m_pTexManager) {
        m_pTexManager->loadTexture("vol_tex.jpg", m_textureSlot, TEX_LINEAR, 0);
        m_pTexManager->loadTexture("vol_mask.jpg", m_maskSlot, TEX_LINEAR, 0);
    }
}

void CiVolumetricLightGL::update()
{
    if (!m_active || !m_pHelp)
        return;
    // At the initial speed of 0.25 a 16 ms frame moves 4 entries.
    m_phase += m_pHelp->m_frameDelta * m_phaseSpeed;
    // Wraps to exactly 0, dropping the remainder. A phase below 0 (a negative
    // frame time) would index before the table, so it restarts there too.
    if (m_phase >= static_cast<float>(TABLE_SIZE) || !(m_phase >= 0.0f))
        m_phase = 0.0f;
    // The phase is now at least 0 and below 1024, even if it had become NaN, so the truncated
    // index stays inside the table.
    m_intensity = m_intensityTable[static_cast<int>(m_phase)];
}
