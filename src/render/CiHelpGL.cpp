// SPDX-License-Identifier: MIT
#include "render/CiHelpGL.h"

#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {
// Half-extents and size of the quad that fills the z = -1 plane of a
// 45-degree, 4:3 view (the plane shows about +-0.5523 by +-0.4142).
const float kViewLeft = 0.553f;
// Together these constants put the unmoved quad at x from -0.553 to 0.555 and y from -0.416 to
// 0.414, since placeViewQuad moves its corner to the negated half-extents.
const float kViewBottom = 0.416f;
const float kViewWidth = 1.108f;
const float kViewHeight = 0.83f;
}

// The owner fills in the size, texture manager and log before create(). Until then the percent
// scale is 0, so drawPercentRect collapses to a point.
CiHelpGL::CiHelpGL()
    : m_width(640),
      m_height(480),
      m_pixelsPerPercentX(0.0f),
      m_pixelsPerPercentY(0.0f),
      m_frameDelta(0.0f),
      m_renderTextureSize(256),
      m_pTexManager(nullptr),
      m_pLog(nullptr)
{
    std::memset(m_swingTable, 0, sizeof(m_swingTable));
    std::snprintf(m_tag, sizeof(m_tag), "%s", "HFGL:");
}

CiHelpGL::~CiHelpGL()
{
    // The render target belongs to the texture manager's table and goes with it.
    ciLogLine(m_pLog, "%s deleting 'CiHelpGL'", m_tag);
}

// Needs a current GL context and the final window size: the percent scale is worked out once here,
// while the pixel quads read m_width and m_height on each call. A 640 x 480 window gives 6.4 and
// 4.8 pixels per percent.
void CiHelpGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiHelpGL'", m_tag);
    m_pixelsPerPercentX = static_cast<float>(m_width * 0.01);
    m_pixelsPerPercentY = static_cast<float>(m_height * 0.01);
    createRenderTexture(RENDER_TARGET_SLOT, m_renderTextureSize, 4, GL_RGBA);

    // The step is the single-precision value of 2 pi / 1024; the sine itself
    // is taken in extended precision before the result is rounded to float.
    const float step = 0.0061359233f;
    for (int i = 0; i < SWING_TABLE_SIZE; ++i) {
        const long double angle = static_cast<long double>(i) * static_cast<long double>(step);
        // Entries are degrees for glRotatef: index 0 gives 0, 256 about 180, 512 about 0 and 768
        // about -180.
        m_swingTable[i] = static_cast<float>(180.0L * std::sin(angle));
    }
}

// Pair each call with endOrtho and do not nest them: GL guarantees a projection stack only two
// entries deep.
void CiHelpGL::beginOrtho()
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    // Bottom and top are swapped so that y runs down from the window's top-left corner, in pixels.
    glOrtho(0.0, static_cast<double>(m_width), static_cast<double>(m_height), 0.0, -1.0, 1.0);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
}

void CiHelpGL::endOrtho()
{
    // Model-view is popped last so that it stays the current matrix mode, which placeViewQuad and
    // drawLetterbox rely on.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}

void CiHelpGL::setTextureViewport()
{
    glViewport(0, 0, m_renderTextureSize, m_renderTextureSize);
}

void CiHelpGL::createRenderTexture(int slot, int size, int components, GLenum format)
{
    if (!m_pTexManager || slot < 0 || slot >= CiTexManagerGL::SLOT_COUNT || size <= 0 || components <= 0)
        return;
    // One 32-bit value per component, to match GL_UNSIGNED_INT below; 256 x 256 x 4 components
    // take 1 MiB. The cast comes first so that the product is computed in size_t.
    std::vector<GLuint> zeros(static_cast<size_t>(size) * size * components, 0u);
    glGenTextures(1, &m_pTexManager->m_textures[slot]);
    glBindTexture(GL_TEXTURE_2D, m_pTexManager->m_textures[slot]);
    glTexImage2D(GL_TEXTURE_2D, 0, components, size, size, 0, format, GL_UNSIGNED_INT, zeros.data());
    // GL's default minifying filter expects mipmaps; with level 0 alone the texture would be
    // incomplete and not be applied.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    ciLogLine(m_pLog, "%s render to texture applied to [%i]", m_tag, slot);
}

void CiHelpGL::bindTexture(int slot)
{
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, slotTexture(slot));
}

GLuint CiHelpGL::slotTexture(int slot) const
{
    if (m_pTexManager && slot >= 0 && slot < CiTexManagerGL::SLOT_COUNT)
        return m_pTexManager->m_textures[slot];
    return 0;
}

void CiHelpGL::drawScreenQuad()
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    beginOrtho();
    // t = 1 is the picture's top edge, so the top of the window gets t = 1.
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2i(0, 0);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2i(0, m_height);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2i(m_width, m_height);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2i(m_width, 0);
    glEnd();
    endOrtho();
}

// Fills the window with the current colour; blending and depth testing stay as the caller set
// them.
void CiHelpGL::drawScreenRect()
{
    glDisable(GL_TEXTURE_2D);
    beginOrtho();
    glBegin(GL_QUADS);
    glVertex2i(0, 0);
    glVertex2i(0, m_height);
    glVertex2i(m_width, m_height);
    glVertex2i(m_width, 0);
    glEnd();
    endOrtho();
}

// Corners are percentages of the window, truncated to pixels: x1 = 10 at width 640 gives 64. The
// offsets s and t slide the picture, so s = 0.25 covers 0.25 to 1.25 and depends on repeat
// wrapping.
void CiHelpGL::drawPercentRect(int x1, int y1, int x2, int y2, float s, float t)
{
    const int left = static_cast<int>(static_cast<float>(x1) * m_pixelsPerPercentX);
    const int right = static_cast<int>(static_cast<float>(x2) * m_pixelsPerPercentX);
    const int top = static_cast<int>(static_cast<float>(y1) * m_pixelsPerPercentY);
    const int bottom = static_cast<int>(static_cast<float>(y2) * m_pixelsPerPercentY);
    beginOrtho();
    glBegin(GL_QUADS);
    glTexCoord2f(s, t + 1.0f);
    glVertex2i(left, top);
    glTexCoord2f(s, t);
    glVertex2i(left, bottom);
    glTexCoord2f(s + 1.0f, t);
    glVertex2i(right, bottom);
    glTexCoord2f(s + 1.0f, t + 1.0f);
    glVertex2i(right, top);
    glEnd();
    endOrtho();
}

void CiHelpGL::placeViewQuad(float x, float y)
{
    glEnable(GL_TEXTURE_2D);
    // Replaces the model-view matrix without saving it, so a caller that still needs its camera
    // must push it first.
    glLoadIdentity();
    glTranslatef(x - kViewLeft, y - kViewBottom, -1.0f);
}

void CiHelpGL::drawViewQuad(float x, float y)
{
    placeViewQuad(x, y);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(0.0f, 0.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(0.0f, kViewHeight);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(kViewWidth, kViewHeight);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(kViewWidth, 0.0f);
    glEnd();
}

// Each side moves out by dx or dy, so dx = 0.1 widens the quad from 1.108 to 1.308 and magnifies
// the picture about its centre.
void CiHelpGL::drawGrownViewQuad(float dx, float dy)
{
    placeViewQuad(0.0f, 0.0f);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-dx, -dy);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-dx, dy + kViewHeight);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(dx + kViewWidth, dy + kViewHeight);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(dx + kViewWidth, -dy);
    glEnd();
}

void CiHelpGL::drawUnitQuad()
{
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glEnd();
}

void CiHelpGL::drawLetterbox()
{
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    glPushMatrix();
    glLoadIdentity();
    glColor4f(0.0f, 0.0f, 0.0f, 0.0f);
    // Both bars reach past the view on every side but the inner one.
    glBegin(GL_QUADS);
    glVertex3f(-1.0f, -1.0f, -1.0f);
    glVertex3f(1.0f, -1.0f, -1.0f);
    glVertex3f(1.0f, -0.3f, -1.0f);
    glVertex3f(-1.0f, -0.3f, -1.0f);
    glVertex3f(-1.0f, 0.3f, -1.0f);
    glVertex3f(1.0f, 0.3f, -1.0f);
    glVertex3f(1.0f, 1.0f, -1.0f);
    glVertex3f(-1.0f, 1.0f, -1.0f);
    glEnd();
    glPopMatrix();
}
