// SPDX-License-Identifier: MIT
#include "effects/CiInterlaceLines.h"

#include "render/CiHelpGL.h"
#include "services/CiLog.h"
#include "services/CiRandom.h"

#include <GL/gl.h>

#include <cstdio>

CiInterlaceLines::CiInterlaceLines()
    : m_width(640),
      m_height(480),
      m_spacing(4),
      m_alphaDivisor(8),
      m_colour{0.0f, 0.0f, 0.0f},
      m_pLog(nullptr),
      m_pHelp(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "ILGL:");
}

CiInterlaceLines::~CiInterlaceLines()
{
    ciLogLine(m_pLog, "%s deleting 'CiInterlaceLines'", m_tag);
}

void CiInterlaceLines::create()
{
    ciLogLine(m_pLog, "%s creating 'CiInterlaceLines'", m_tag);
}

void CiInterlaceLines::render()
{
    if (!m_pHelp)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_TEXTURE_1D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    m_pHelp->beginOrtho();
    glBegin(GL_LINES);
    // A spacing below one pixel would never reach the bottom: no lines then.
    if (m_spacing > 0) {
        for (int y = 0; y < m_height; y += m_spacing) {
            const float r = ciSignedRandom();
            glColor4f(m_colour.r, m_colour.g, m_colour.b, (r + 1.0f) / static_cast<float>(m_alphaDivisor));
            glVertex2i(0, y);
            glVertex2i(m_width, y);
        }
    }
    glEnd();
    m_pHelp->endOrtho();
}
