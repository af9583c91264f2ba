// SPDX-License-Identifier: MIT
#include "effects/Ci2dOverlayGL.h"

#include "render/CiHelpGL.h"
#include "services/CiLog.h"

#include <GL/gl.h>

#include <cstdio>

Ci2dOverlayGL::Ci2dOverlayGL()
    : m_pLog(nullptr), m_pHelp(nullptr), m_pTexManager(nullptr), m_pBezierPatch(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "OLGL:");
}

Ci2dOverlayGL::~Ci2dOverlayGL()
{
    ciLogLine(m_pLog, "%s deleting 'Ci2dOverlayGL'", m_tag);
}

void Ci2dOverlayGL::create()
{
    ciLogLine(m_pLog, "%s creating 'Ci2dOverlayGL'", m_tag);
}

void Ci2dOverlayGL::drawFullScreen(int n)
{
    draw(n, FULL_SCREEN, 0.0f, 0.0f);
}

void Ci2dOverlayGL::drawShifted(int n, float dx, float dy)
{
    draw(n, SHIFTED, dx, dy);
}

void Ci2dOverlayGL::drawGrown(int n, float dx, float dy)
{
    draw(n, GROWN, dx, dy);
}

void Ci2dOverlayGL::drawInPlace(int n)
{
    draw(n, IN_PLACE, 0.0f, 0.0f);
}

void Ci2dOverlayGL::draw(int n, Placement placement, float dx, float dy)
{
    if (!m_pHelp)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_BLEND);
    glEnable(GL_TEXTURE_2D);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);

    // Textures carry no alpha: the mask darkens the frame where the picture
    // goes (white lets the frame through), then the picture is added on top.
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    m_pHelp->bindTexture(MASK_SLOT_BASE + n);
    // A mask slot without a picture draws the plain white colour, and the
    // frame times exactly one stays as it is: no quad then. The picture pass
    // below sets everything the quad would have set (switches, matrices).
    if (m_pHelp->slotTexture(MASK_SLOT_BASE + n) != 0)
        drawQuad(placement, dx, dy);

    glBlendFunc(GL_ONE, GL_ONE);
    m_pHelp->bindTexture(PICTURE_SLOT_BASE + n);
    drawQuad(placement, dx, dy);
}

void Ci2dOverlayGL::drawQuad(Placement placement, float dx, float dy)
{
    switch (placement) {
    case FULL_SCREEN:
        m_pHelp->drawScreenQuad();
        break;
    case SHIFTED:
        m_pHelp->drawViewQuad(dx, dy);
        break;
    case GROWN:
        m_pHelp->drawGrownViewQuad(dx, dy);
        break;
    case IN_PLACE:
        m_pHelp->drawUnitQuad();
        break;
    }
}
