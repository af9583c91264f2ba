// SPDX-License-Identifier: MIT
#include "effects/CiBezierPatchGL.h"

#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"

#include <cstring>

namespace {

// Compiles the strips into the display list being recorded.
struct GlStripSink {
    void beginStrip() { glBegin(GL_TRIANGLE_STRIP); }
    // Sets the texture coordinate first, because GL attaches whatever coordinate is current at the
    // moment the vertex is issued.
    void vertex(float s, float t, double x, double y, double z)
    {
        glTexCoord2f(s, t);
        glVertex3d(x, y, z);
    }
    void endStrip() { glEnd(); }
};

} // namespace

CiBezierPatchGL::CiBezierPatchGL()
    : m_divisions(DEFAULT_DIVISIONS), m_displayList(0), m_textureSlot(DEFAULT_TEXTURE_SLOT),
      m_pTexManager(nullptr), m_pLog(nullptr)
{
    // Flat grid from -0.75 to 0.75; only the top row bends away from the viewer.
    static const float topRowZ[4] = {-0.5f, -1.0f, -1.0f, -0.5f};
    // Row r fixes y and column k fixes x, so index 0 to 3 gives -0.75, -0.25, 0.25 and 0.75.
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            m_anchors[r][k].x = -0.75f + 0.5f * static_cast<float>(k);
            m_anchors[r][k].y = -0.75f + 0.5f * static_cast<float>(r);
            m_anchors[r][k].z = r == 3 ? topRowZ[k] : 0.0f;
        }
    }
    std::strcpy(m_tag, "BPGL:");
}

CiBezierPatchGL::~CiBezierPatchGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiBezierPatchGL'", m_tag);
    // Zero means that no list was ever built. Otherwise the GL context must still be current here.
    if (m_displayList != 0)
        glDeleteLists(m_displayList, 1);
}

void CiBezierPatchGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiBezierPatchGL'", m_tag);
    buildDisplayList();
    ciLogLine(m_pLog, "%s display list %i for the nurb", m_tag, static_cast<int>(m_displayList));
}

CiVector CiBezierPatchGL::bernstein(float t, const CiVector& p0, const CiVector& p1,
                                    const CiVector& p2, const CiVector& p3)
{
    // The four weights sum to 1 for any t, so equal control points give back that same point. At t
    // = 0.5 they are 0.125, 0.375, 0.375 and 0.125.
    const double a = t;
    const double b = 1.0 - a;
    const double w0 = a * a * a;
    const double w1 = 3.0 * a * a * b;
    const double w2 = 3.0 * a * b * b;
    const double w3 = b * b * b;
    CiVector result;
    result.x = static_cast<float>(w0 * p0.x + w1 * p1.x + w2 * p2.x + w3 * p3.x);
    result.y = static_cast<float>(w0 * p0.y + w1 * p1.y + w2 * p2.y + w3 * p3.y);
    result.z = static_cast<float>(w0 * p0.z + w1 * p1.z + w2 * p2.z + w3 * p3.z);
    return result;
}

// Later changes to the anchors, the divisions or the texture slot show up only after another call,
// since the list keeps the values recorded here.
void CiBezierPatchGL::buildDisplayList()
{
    const GLuint list = glGenLists(1);
    if (m_displayList != 0)
        glDeleteLists(m_displayList, 1);

    glNewList(list, GL_COMPILE);
    // The texture name is taken from the slot now and recorded in the list.
    GLuint texture = 0;
    // With no manager or a slot out of range, name 0 is recorded, which is GL's default texture.
    if (m_pTexManager && m_textureSlot >= 0 && m_textureSlot < CiTexManagerGL::SLOT_COUNT)
        texture = m_pTexManager->m_textures[m_textureSlot];
    glBindTexture(GL_TEXTURE_2D, texture);
    GlStripSink sink;
    // With 24 divisions this records 24 strips of 50 vertices each; with zero or fewer, the list
    // holds only the texture bind.
    tessellate(sink);
    glEndList();

    m_displayList = list;
}
