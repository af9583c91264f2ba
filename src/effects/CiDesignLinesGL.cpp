// SPDX-License-Identifier: MIT
#include "effects/CiDesignLinesGL.h"

#include "render/CiHelpGL.h"
#include "services/CiLog.h"
#include "services/CiRandom.h"

#include <GL/gl.h>

#include <cstring>

CiDesignLinesGL::CiDesignLinesGL() : m_alpha(1.0f), m_style(1), m_pHelp(nullptr), m_pLog(nullptr)
{
    // Until create() runs, the bands have zero height and zero opacity, so drawing them shows
    // nothing.
    std::memset(m_lineColour, 0, sizeof(m_lineColour));
    std::memset(m_lineHeight, 0, sizeof(m_lineHeight));
    std::memset(m_lineY, 0, sizeof(m_lineY));
    std::memset(m_lineSpeed, 0, sizeof(m_lineSpeed));
    std::strcpy(m_tag, "LDGL:");
}

CiDesignLinesGL::~CiDesignLinesGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiDesignLinesGL'", m_tag);
}

void CiDesignLinesGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiDesignLinesGL'", m_tag);
    // The draw order per band (opacity, edge, speed) fixes the random sequence.
    for (int i = 0; i < LINE_COUNT; ++i) {
        m_lineColour[i][0] = 0.0f;
        m_lineColour[i][1] = 0.0f;
        m_lineColour[i][2] = 0.0f;
        // A random value in -1..1 maps to an opacity of 0 to 0.4; 0.5, for example, gives 0.3.
        m_lineColour[i][3] = (ciSignedRandom() + 1.0f) * 0.2f;
        m_lineHeight[i] = 0.02f;
        m_lineY[i] = ciSignedRandom() * 0.5f;
        // Speeds lie between 0 and 0.0001 per millisecond, so even the fastest band needs about 10
        // seconds to cross the view plane.
        m_lineSpeed[i] = (ciSignedRandom() + 1.0f) * 0.00005f;
    }
}

// The bands are drawn before they move. Without a helper the delta is 0 and they stand still.
void CiDesignLinesGL::render()
{
    draw();
    drift(m_pHelp ? m_pHelp->m_frameDelta : 0.0f);
}

void CiDesignLinesGL::draw() const
{
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    // The quads below are wound clockwise, which GL counts as back faces by default, so culling
    // could remove them.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    glPushMatrix();
    // The bands ignore the camera: they sit one unit in front of the eye under whatever projection
    // the caller has set.
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -1.0f);
    // One glBegin serves all bands. A style other than 0 or 1 sends no vertices, so nothing is
    // drawn.
    glBegin(GL_QUADS);
    for (int i = 0; i < LINE_COUNT; ++i) {
        const float r = m_lineColour[i][0];
        const float g = m_lineColour[i][1];
        const float b = m_lineColour[i][2];
        const float a = m_alpha * m_lineColour[i][3];
        const float y = m_lineY[i];
        const float h = m_lineHeight[i];
        if (m_style == 0) {
            glColor4f(r, g, b, a);
            glVertex2f(-0.6f, y + h);
            glVertex2f(0.6f, y + h);
            glVertex2f(0.6f, y);
            glVertex2f(-0.6f, y);
        } else if (m_style == 1) {
            // Two quads meeting in the middle; smooth shading fades each end
            // to an eighth of the band's opacity.
            const float faint = a * 0.125f;
            // A band with opacity 0.4 starts at 0.05 on the left, reaches 0.4 in the middle and
            // returns to 0.05 on the right.
            glColor4f(r, g, b, faint);
            glVertex2f(-0.6f, y);
            glVertex2f(-0.6f, y + h);
            glColor4f(r, g, b, a);
            glVertex2f(0.0f, y + h);
            glVertex2f(0.0f, y);

            // The full-opacity colour is still current, so the inner edges of both quads match and
            // no seam shows.
            glVertex2f(0.0f, y);
            glVertex2f(0.0f, y + h);
            glColor4f(r, g, b, faint);
            glVertex2f(0.6f, y + h);
            glVertex2f(0.6f, y);
        }
    }
    glEnd();
    glPopMatrix();
}

// Direction comes from the index alone, so speeds should stay non-negative: a negative one would
// reverse the band and carry it past the edge that is not checked.
void CiDesignLinesGL::drift(float delta)
{
    const int half = LINE_COUNT / 2;
    for (int i = 0; i < half; ++i) {
        m_lineY[i] += m_lineSpeed[i] * delta;
        // The overshoot is dropped: a band reaching 0.503 restarts at exactly -0.5.
        if (m_lineY[i] > 0.5f)
            m_lineY[i] = -0.5f;
    }
    for (int i = half; i < LINE_COUNT; ++i) {
        m_lineY[i] -= m_lineSpeed[i] * delta;
        if (m_lineY[i] < -0.5f)
            m_lineY[i] = 0.5f;
    }
}
