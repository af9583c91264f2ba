// SPDX-License-Identifier: MIT
#include "effects/CiCelShaderGL.h"

#include "effects/CiFrustumGL.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiObject.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <cmath>
#include <cstring>

namespace {

// True when all three corners of the face name vertices of the object.
bool faceIsValid(const CiObject* pObject, const CiFace& face)
{
    // Both drawing passes index the vertex array directly and rely on this check for bounds and
    // for a non-null array.
    for (int j = 0; j < 3; ++j)
        if (face.m_vertex[j] < 0 || face.m_vertex[j] >= pObject->m_vertexCount)
            return false;
    return pObject->m_pVertices != nullptr;
}

} // namespace

CiCelShaderGL::CiCelShaderGL()
    : m_outline(true), m_smoothLines(false), m_lineWidth(5.0f), m_sceneIndex(0),
      m_pTexManager(nullptr), m_pFrustum(nullptr), m_pLog(nullptr)
{
    m_outlineColour = {0.0f, 0.0f, 0.0f};
    m_lightDirection = {0.0f, 0.0f, 0.0f};
    // Three bands: dark, middle, full.
    for (int i = 0; i < RAMP_SIZE; ++i)
        m_shadeRamp[i] = i < 4 ? 0.2f : (i < 16 ? 0.5f : 1.0f);
    std::memset(m_shadeTexels, 0, sizeof(m_shadeTexels));
    std::strcpy(m_tag, "CLGL:");
}

CiCelShaderGL::~CiCelShaderGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiCelShaderGL'", m_tag);
}

void CiCelShaderGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiCelShaderGL'", m_tag);
    // The grey value goes into all three channels, so the ramp darkens a material without shifting
    // its hue. Later edits to m_shadeRamp need another create() to reach the texture.
    for (int i = 0; i < RAMP_SIZE; ++i)
        for (int c = 0; c < 3; ++c)
            m_shadeTexels[i][c] = m_shadeRamp[i];

    // The slot is the only place the name is kept, and draw() reads it back from there. The
    // manager must therefore be set before create().
    GLuint texture = 0;
    glGenTextures(1, &texture);
    if (m_pTexManager)
        m_pTexManager->m_textures[RAMP_SLOT] = texture;
    glBindTexture(GL_TEXTURE_1D, texture);
    // Nearest filtering keeps the band edges hard. The minifying filter must be set in any case:
    // GL's default expects mipmaps, and only level 0 is uploaded.
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexImage1D(GL_TEXTURE_1D, 0, GL_RGB, RAMP_SIZE, 0, GL_RGB, GL_FLOAT, m_shadeTexels);
    ciLogLine(m_pLog, "%s 'CiCelShaderGL' applied to texture [%i]", m_tag, RAMP_SLOT);

    m_lightDirection = {0.0f, 0.0f, 1.0f};
    const float length = std::sqrt(m_lightDirection.x * m_lightDirection.x +
                                   m_lightDirection.y * m_lightDirection.y +
                                   m_lightDirection.z * m_lightDirection.z);
    // The vector above already has length 1, so this changes nothing until another direction is
    // entered; the test avoids dividing by zero.
    if (length != 0.0f) {
        m_lightDirection.x /= length;
        m_lightDirection.y /= length;
        m_lightDirection.z /= length;
    } else {
        m_lightDirection = {0.0f, 0.0f, 0.0f};
    }
}

// With the light (0, 0, 1), a normal of (0, 0, 1) gives 0.5, texel 16, the full band; (-0.6, 0,
// 0.8) gives 0.3, texel 9, the middle band; (0, 0, -1) gives 0, the dark band. Without the lower
// clamp, GL's default repeat wrapping would carry negative values round to the bright end.
float CiCelShaderGL::bandCoordinate(const CiVector& n, const CiVector& light)
{
    const float t = 0.25f * (n.x + n.y + n.z + light.x + light.y + light.z);
    return t < 0.0f ? 0.0f : t;
}

void CiCelShaderGL::applyLineSmoothing()
{
    if (m_smoothLines) {
        glHint(GL_LINE_SMOOTH_HINT, GL_NICEST);
        glEnable(GL_LINE_SMOOTH);
    } else {
        glDisable(GL_LINE_SMOOTH);
    }
}

// Without a frustum, or with it switched off, every object counts as visible. Otherwise the
// bounding sphere is tested against the planes, which draw() extracts beforehand.
bool CiCelShaderGL::isVisible(const CiObject* pObject)
{
    if (!m_pFrustum || !m_pFrustum->m_enabled)
        return true;
    return m_pFrustum->sphereInFrustum(pObject->m_position.x, pObject->m_position.y,
                                       pObject->m_position.z, pObject->m_radius);
}

void CiCelShaderGL::fillObject(const CiScene* pScene, const CiObject* pObject)
{
    glPushMatrix();
    // These states are set again for each object because drawOutline() leaves blending on, the 1D
    // texture off and the depth test at GL_LEQUAL.
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    glEnable(GL_TEXTURE_1D);
    glDepthFunc(GL_LESS);
    glPolygonMode(GL_FRONT, GL_FILL);

    // An object naming a material the scene does not have is drawn white.
    const int id = pObject->m_materialId;
    if (pScene->m_pMaterials && id >= 0 && id < pScene->m_materialCount) {
        const CiColour& c = pScene->m_pMaterials[id].m_colour;
        glColor3f(c.r, c.g, c.b);
    } else {
        glColor3f(1.0f, 1.0f, 1.0f);
    }

    glTranslatef(pObject->m_position.x, pObject->m_position.y, pObject->m_position.z);
    // Read once per object and before glBegin, since GL does not allow matrix queries between
    // glBegin and glEnd.
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);

    glBegin(GL_TRIANGLES);
    for (int f = 0; f < pObject->m_faceCount; ++f) {
        const CiFace& face = pObject->m_pFaces[f];
        // A bad face is skipped before any corner is sent, so the remaining vertices still group
        // in threes.
        if (!faceIsValid(pObject, face))
            continue;
        for (int j = 0; j < 3; ++j) {
            const CiVertex& v = pObject->m_pVertices[face.m_vertex[j]];
            const CiVector viewNormal = rotateByMatrix(modelView, v.m_normal);
            glTexCoord1f(bandCoordinate(viewNormal, m_lightDirection));
            glVertex3f(v.m_position.x, v.m_position.y, v.m_position.z);
        }
    }
    glEnd();
    glPopMatrix();
}

void CiCelShaderGL::draw(CiScene* pScene)
{
    if (!pScene)
        return;
    glDisable(GL_LIGHTING);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_TEXTURE_1D);
    glBindTexture(GL_TEXTURE_1D, m_pTexManager ? m_pTexManager->m_textures[RAMP_SLOT] : 0);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    applyLineSmoothing();
    // The culling in both passes uses these planes, so the camera's matrices must be in place
    // before draw() is called.
    if (m_pFrustum)
        m_pFrustum->extractPlanes();

    // All fills finish before the first outline, so the lines are depth-tested against the whole
    // scene and not just the objects drawn so far.
    for (CiObject* pObject = pScene->m_pFirstObject; pObject; pObject = pObject->m_pNext)
        if (isVisible(pObject))
            fillObject(pScene, pObject);

    // Recomputed on each call, so m_outline reports the choice made from m_sceneIndex; a value set
    // from outside is overwritten.
    m_outline = m_sceneIndex != SCENE_WITHOUT_OUTLINES;
    if (m_outline) {
        for (CiObject* pObject = pScene->m_pFirstObject; pObject; pObject = pObject->m_pNext) {
            if (!isVisible(pObject))
                continue;
            glPushMatrix();
            // drawOutline() does not apply the object's position itself, so the same translation
            // as in the fill pass is repeated here.
            glTranslatef(pObject->m_position.x, pObject->m_position.y, pObject->m_position.z);
            drawOutline(pObject);
            glPopMatrix();
        }
    }

    glDisable(GL_LINE_SMOOTH);
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}

// Relies on the caller for face culling and depth testing being enabled, as draw() does; only
// their modes are set here. On return, blending and GL_LEQUAL remain in force.
void CiCelShaderGL::drawOutline(CiObject* pObject)
{
    if (!pObject)
        return;
    // Repeated here because the function can also be called on its own, without draw().
    applyLineSmoothing();
    glDisable(GL_TEXTURE_1D);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);

    // Wide back-face edges show only where they stick out behind the filled
    // front faces: the silhouette and the creases.
    glPolygonMode(GL_BACK, GL_LINE);
    glLineWidth(m_lineWidth);
    glCullFace(GL_FRONT);
    // Edges shared with a filled front face lie at the same depth, and GL_LESS would reject them.
    glDepthFunc(GL_LEQUAL);
    glColor3f(m_outlineColour.r, m_outlineColour.g, m_outlineColour.b);

    glBegin(GL_TRIANGLES);
    for (int f = 0; f < pObject->m_faceCount; ++f) {
        const CiFace& face = pObject->m_pFaces[f];
        if (!faceIsValid(pObject, face))
            continue;
        for (int j = 0; j < 3; ++j) {
            const CiVector& p = pObject->m_pVertices[face.m_vertex[j]].m_position;
            glVertex3f(p.x, p.y, p.z);
        }
    }
    glEnd();

    // Puts culling and polygon mode back, so that later drawing does not come out as wireframe or
    // lose its front faces.
    glCullFace(GL_BACK);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
}
