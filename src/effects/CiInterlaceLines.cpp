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
      m_pHelp(nullptr),
      m_randomState(0)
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
    step();
    draw();
}

// One line every m_spacing pixels from the top row; a spacing below one
// pixel would never reach the bottom: no lines then.
int CiInterlaceLines::lineCount() const
{
    if (m_spacing <= 0 || m_height <= 0)
        return 0;
    // Rounds up, because a last partial gap still has a line at its top: height 480 with spacing 4
    // gives 120, height 481 gives 121. It must equal the number of loop passes in draw, or step
    // would skip the wrong amount.
    return (m_height + m_spacing - 1) / m_spacing;
}

void CiInterlaceLines::step()
{
    // Same condition as in draw: without a helper no line is drawn, so the generator stays where
    // it is.
    if (!m_pHelp)
        return;
    m_randomState = g_randomState;
    ciSkipRandom(2u * static_cast<uint32_t>(lineCount()));  // a signed draw takes two
}

void CiInterlaceLines::draw() const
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
    // Works on a copy, so drawing again without a step repeats the same pattern.
    uint32_t state = m_randomState;
    // A spacing of 0 would never advance y and the loop would not end.
    if (m_spacing > 0) {
        for (int y = 0; y < m_height; y += m_spacing) {
            const float r = ciSignedRandomFrom(&state);
            // Moves the signed draw up to start at 0. With the divisor at 8, r = 0 gives opacity
            // 0.125 and r = 1 gives 0.25.
            glColor4f(m_colour.r, m_colour.g, m_colour.b, (r + 1.0f) / static_cast<float>(m_alphaDivisor));
            glVertex2i(0, y);
            glVertex2i(m_width, y);
        }
    }
    glEnd();
    m_pHelp->endOrtho();
}
