// SPDX-License-Identifier: MIT
#include "render/CiTextureFontGL.h"

#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"

#include <cstdio>
#include <cstring>

// Draws text through 256 OpenGL display lists, one textured quad per cell of a glyph sheet. init
// loads the sheet and compiles the lists, print picks among them through the list base, and the
// destructor releases them. No method here sets the log, texture manager, width or height, so the
// owner must fill them in; init has to run before print, with a GL context current.
CiTextureFontGL::CiTextureFontGL()
    : m_listBase(0),
      m_width(0),
      m_height(0),
      m_pLog(nullptr),
      m_pTexManager(nullptr)
{
    std::snprintf(m_fileName, sizeof(m_fileName), "%s", "font.jpg");
    std::snprintf(m_tag, sizeof(m_tag), "%s", "TFGL:");
}

CiTextureFontGL::~CiTextureFontGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiTextureFontGL'", m_tag);
    if (m_listBase != 0)
        glDeleteLists(m_listBase, 256);
}

void CiTextureFontGL::init()
{
    ciLogLine(m_pLog, "%s creating 'CiTextureFontGL'", m_tag);
    // A missing sheet is logged by the texture manager; the lists are built
    // anyway and then draw plain squares.
    if (m_pTexManager)
        m_pTexManager->loadTexture(m_fileName, GLYPH_SHEET_SLOT, TEX_LINEAR, 0);

    m_listBase = glGenLists(256);
    glBindTexture(GL_TEXTURE_2D, m_pTexManager ? m_pTexManager->m_textures[GLYPH_SHEET_SLOT] : 0);
    const float cell = 0.0625f;
    for (int i = 0; i < 256; ++i) {
        // Cell 33 is column 1, row 2: cx is 0.0625 and cy is 0.125. Row 0 lies at the v = 1 end,
        // so this quad spans v from 0.8125 to 0.875.
        const float cx = static_cast<float>(i % 16) * cell;
        const float cy = static_cast<float>(i / 16) * cell;
        glNewList(m_listBase + i, GL_COMPILE);
        glBegin(GL_QUADS);
        glTexCoord2f(cx, 1.0f - cy - cell);
        glVertex2i(0, 0);
        glTexCoord2f(cx + cell, 1.0f - cy - cell);
        glVertex2i(16, 0);
        glTexCoord2f(cx + cell, 1.0f - cy);
        glVertex2i(16, 16);
        glTexCoord2f(cx, 1.0f - cy);
        glVertex2i(0, 16);
        glEnd();
        // The advance: each glyph moves the pen for the next one.
        glTranslated(10.0, 0.0, 0.0);
        glEndList();
    }
}

void CiTextureFontGL::print(int x, int y, const char* text, int set)
{
    if (set >= 1)
        set = 1;
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, m_pTexManager ? m_pTexManager->m_textures[GLYPH_SHEET_SLOT] : 0);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    // Additive blending: black texels leave the picture unchanged. Blending stays on, and depth
    // test and lighting stay off, after the return; only the two matrices are restored.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDisable(GL_LIGHTING);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // One unit is one pixel only while m_width and m_height match the viewport. Both start at 0,
    // an empty range that glOrtho rejects.
    glOrtho(0.0, static_cast<double>(m_width), 0.0, static_cast<double>(m_height), -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    glTranslated(static_cast<double>(x), static_cast<double>(y), 0.0);

    // Characters 32..127 land on cells 0..95 (set 0) or 128..223 (set 1);
    // the text goes as signed bytes, as the sheet layout expects.
    glListBase(m_listBase - 32 + 128 * set);
    const GLsizei length = text ? static_cast<GLsizei>(std::strlen(text)) : 0;
    if (length > 0)
        glCallLists(length, GL_BYTE, text);

    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
