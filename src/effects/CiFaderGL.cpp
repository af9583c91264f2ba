// SPDX-License-Identifier: MIT
#include "effects/CiFaderGL.h"

#include "render/CiHelpGL.h"
#include "services/CiLog.h"

#include <GL/gl.h>

#include <cstdio>

namespace {
// One full-window layer in the given colour and opacity.
void drawLayer(CiHelpGL* pHelp, const CiColour& colour, float alpha)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glColor4f(colour.r, colour.g, colour.b, alpha);
    // At opacity 0 (colours are clamped, so below it too) this blend keeps
    // every pixel exactly: one times the frame plus nothing. The state above
    // stays for whoever draws next; the quad is left out, and with it the
    // ortho pair, which would only have left the model-view matrix selected.
    if (alpha <= 0.0f) {
        glMatrixMode(GL_MODELVIEW);
        return;
    }
    pHelp->beginOrtho();
    pHelp->drawScreenRect();
    pHelp->endOrtho();
}
}

CiFaderGL::CiFaderGL()
    : m_fadeFromActive(false),
      m_fadeToActive(false),
      m_fadeFromColour{0.0f, 0.0f, 0.0f},
      m_fadeFromAlpha(1.0f),
      m_fadeToColour{0.0f, 0.0f, 0.0f},
      m_fadeToAlpha(0.0f),
      m_fadeFromSpeed(0.0005f),
      m_fadeToSpeed(0.0003f),
      m_pHelp(nullptr),
      m_pLog(nullptr)
{
    std::snprintf(m_tag, sizeof(m_tag), "%s", "FDGL:");
}

CiFaderGL::~CiFaderGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiFaderGL'", m_tag);
}

void CiFaderGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiFaderGL'", m_tag);
}

void CiFaderGL::renderFadeFrom()
{
    drawFadeFrom();
    advanceFadeFrom();
}

void CiFaderGL::renderFadeTo()
{
    drawFadeTo();
    advanceFadeTo();
}

void CiFaderGL::drawFadeFrom() const
{
    if (m_fadeFromActive && m_pHelp)
        drawLayer(m_pHelp, m_fadeFromColour, m_fadeFromAlpha);
}

void CiFaderGL::drawFadeTo() const
{
    if (m_fadeToActive && m_pHelp)
        drawLayer(m_pHelp, m_fadeToColour, m_fadeToAlpha);
}

void CiFaderGL::advanceFadeFrom()
{
    if (!m_fadeFromActive || !m_pHelp)
        return;
    m_fadeFromAlpha -= m_fadeFromSpeed * m_pHelp->m_frameDelta;
    // Reset to opaque, so the next start begins in full colour.
    if (m_fadeFromAlpha < 0.0f) {
        m_fadeFromActive = false;
        m_fadeFromAlpha = 1.0f;
    }
}

void CiFaderGL::advanceFadeTo()
{
    if (!m_fadeToActive || !m_pHelp)
        return;
    m_fadeToAlpha += m_pHelp->m_frameDelta * m_fadeToSpeed;
    if (m_fadeToAlpha > 1.0f) {
        m_fadeToActive = false;
        m_fadeToAlpha = 0.0f;
    }
}
