// SPDX-License-Identifier: MIT
#include "effects/CiCelShaderGL.h"
#include "effects/CiFrustumGL.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiObject.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

TEST(CelShaderBand, CoordinateIsAQuarterOfTheSumNeverBelowZero)
{
    // The components of this light add up to 1, so the coordinate is (1 + nx + ny + nz) / 4,
    // clamped at 0. The normal (0, -0.5, 0) gives 0.5 / 4 = 0.125.
    const CiVector light = {0.0f, 0.0f, 1.0f};
    struct Case {
        CiVector normal;
        float expected;
    };
    const Case cases[] = {
        {{0.0f, 0.0f, 1.0f}, 0.5f},
        {{0.0f, 0.0f, 0.0f}, 0.25f},
        {{0.0f, 0.0f, -1.0f}, 0.0f},
        {{-1.0f, -0.5f, 0.0f}, 0.0f},       // sum below -1: clamped, the darkest band
        {{0.5f, 0.5f, 0.5f}, 0.625f},        // a sum, not a dot product (which would give 0.125)
        {{1.0f, 0.0f, 0.0f}, 0.5f},          // facing right is as bright as facing the viewer
        {{0.0f, -0.5f, 0.0f}, 0.125f},
    };
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(CiCelShaderGL::bandCoordinate(c.normal, light), c.expected)
            << c.normal.x << " " << c.normal.y << " " << c.normal.z;
}

TEST(CelShaderBand, RampHasThreeBands)
{
    CiCelShaderGL shader;
    // Entries 0 to 3 are dark, 4 to 15 middle and 16 to 31 full. As a texture coordinate, the
    // steps fall at 4 / 32 = 0.125 and 16 / 32 = 0.5.
    for (int i = 0; i < CiCelShaderGL::RAMP_SIZE; ++i)
        EXPECT_EQ(shader.m_shadeRamp[i], i < 4 ? 0.2f : (i < 16 ? 0.5f : 1.0f)) << i;
    EXPECT_TRUE(shader.m_outline);
    EXPECT_FALSE(shader.m_smoothLines);
    EXPECT_EQ(shader.m_lineWidth, 5.0f);
}

namespace {

// A square of side 0.8 facing the viewer (counter-clockwise), all normals n.
void makeQuad(CiObject* pObject, CiVector position, CiVector n, int material)
{
    // The corners are relative to this position, so the same square can be placed anywhere without
    // changing its vertices.
    pObject->setPosition(position.x, position.y, position.z);
    pObject->setVertexCount(4);
    pObject->setVertex(0, -0.4f, -0.4f, 0.0f);
    pObject->setVertex(1, 0.4f, -0.4f, 0.0f);
    pObject->setVertex(2, 0.4f, 0.4f, 0.0f);
    pObject->setVertex(3, -0.4f, 0.4f, 0.0f);
    for (int i = 0; i < 4; ++i)
        pObject->m_pVertices[i].m_normal = n;
    // The two triangles share the diagonal from corner 0 to corner 2 and keep the
    // counter-clockwise winding, so both are front faces.
    pObject->setFaceCount(2);
    pObject->setFace(0, 0, 1, 2);
    pObject->setFace(1, 0, 2, 3);
    // The corners lie 0.4 * sqrt(2), about 0.566, from the centre, so a radius of 0.6 encloses the
    // square for the frustum test.
    pObject->m_radius = 0.6f;
    pObject->m_materialId = material;
}

// At depth 5 under the 45-degree projection in a 640 x 480 window one unit
// is 240 / (5 tan 22.5 deg) = 115.9 pixels.
int pixelX(float x)
{
    // The cast truncates: x = -1.5 gives 146.15 and so column 146. The factor holds only for
    // points at depth 5.
    return static_cast<int>(320.0f + x * 115.9f);
}
int pixelY(float y)
{
    // GL window rows count upwards from the bottom, so y is added and not flipped: y = -0.3 gives
    // row 205.
    return static_cast<int>(240.0f + y * 115.9f);
}

} // namespace

class CelShaderGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        // Built here and not as plain members, so that both exist only after the context has been
        // made.
        texManager.reset(new CiTexManagerGL());
        frustum.reset(new CiFrustumGL());
        shader.m_pTexManager = texManager.get();
        shader.m_pFrustum = frustum.get();
        // Runs after the pointers are set, because it stores the ramp texture in a slot of the
        // texture manager.
        shader.create();

        glViewport(0, 0, 640, 480);
        setScenePerspective();
        // White makes the black outline and the darker bands stand out, and the blue channel tells
        // the background (255) from material 1 (0).
        glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
        glClearDepth(1.0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

        scene.setMaterialCount(2);
        scene.m_pMaterials[0].m_colour = {1.0f, 1.0f, 1.0f};
        scene.m_pMaterials[1].m_colour = {1.0f, 0.5f, 0.0f};
    }

    // A triangle wound clockwise: only its edges appear, in the outline pass.
    CiObject* addBackFacingTriangle(CiVector position)
    {
        CiObject* pObject = scene.addObject();
        pObject->setPosition(position.x, position.y, position.z);
        pObject->setVertexCount(3);
        pObject->setVertex(0, -0.4f, -0.3f, 0.0f);
        pObject->setVertex(1, 0.0f, 0.3f, 0.0f);
        pObject->setVertex(2, 0.4f, -0.3f, 0.0f);
        pObject->setFaceCount(1);
        pObject->setFace(0, 0, 1, 2);
        // The farthest corners are exactly sqrt(0.4^2 + 0.3^2) = 0.5 from the centre.
        pObject->m_radius = 0.5f;
        return pObject;
    }

    // The shader keeps raw pointers to the manager and the frustum. Members are destroyed in
    // reverse order, so declaring these two first lets them outlive it.
    std::unique_ptr<CiTexManagerGL> texManager;
    std::unique_ptr<CiFrustumGL> frustum;
    CiCelShaderGL shader;
    CiScene scene;
};

TEST_F(CelShaderGl, CreateUploadsTheRampIntoItsSlotAndLogs)
{
    LogCapture capture;
    CiCelShaderGL logged;
    logged.m_pLog = &capture.log;
    logged.m_pTexManager = texManager.get();
    // The slot already holds the fixture's own ramp texture; its name is saved so that it can be
    // put back at the end.
    const GLuint before = texManager->m_textures[CiCelShaderGL::RAMP_SLOT];
    logged.create();
    const GLuint texture = texManager->m_textures[CiCelShaderGL::RAMP_SLOT];
    EXPECT_NE(texture, 0u);
    EXPECT_NE(texture, before);
    EXPECT_EQ(logged.m_lightDirection.z, 1.0f);

    glBindTexture(GL_TEXTURE_1D, texture);
    GLint filter = 0;
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MAG_FILTER, &filter);
    // Nearest filtering keeps the band edges hard; linear filtering would blend neighbouring
    // entries into a gradient.
    EXPECT_EQ(filter, GL_NEAREST);
    glGetTexParameteriv(GL_TEXTURE_1D, GL_TEXTURE_MIN_FILTER, &filter);
    EXPECT_EQ(filter, GL_NEAREST);
    float texels[32][3];
    glGetTexImage(GL_TEXTURE_1D, 0, GL_RGB, GL_FLOAT, texels);
    // The tolerance allows for 8-bit storage, where 0.5 may come back as 128 / 255, about 0.502.
    // The green channel alone is checked.
    for (int i = 0; i < 32; ++i)
        EXPECT_NEAR(texels[i][1], i < 4 ? 0.2f : (i < 16 ? 0.5f : 1.0f), 0.01f) << i;
    // The texture made by this test is deleted and the saved name restored, so the manager does
    // not keep a dead name in the slot.
    glDeleteTextures(1, &texture);
    texManager->m_textures[CiCelShaderGL::RAMP_SLOT] = before;

    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"CLGL: creating 'CiCelShaderGL'",
                                                         "CLGL: 'CiCelShaderGL' applied to texture [4352]"}));
}

TEST_F(CelShaderGl, FillShowsTheBandTimesTheMaterialColour)
{
    // Coordinates 0.5, 0.25 and 0 select ramp entries 16, 8 and 0, that is 1.0, 0.5 and 0.2.
    // Multiplied by the material colour and 255, the last gives 51 and the orange quad's green
    // about 128.
    makeQuad(scene.addObject(), {-1.5f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 1);   // t 0.5: full
    makeQuad(scene.addObject(), {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 0.0f}, 0);    // t 0.25: half
    makeQuad(scene.addObject(), {1.5f, 0.0f, -5.0f}, {0.0f, 0.0f, -1.0f}, 0);   // t 0: dark
    shader.m_sceneIndex = 5;
    shader.draw(&scene);

    struct Case {
        float x;
        PixelRgb expected;
    };
    const Case cases[] = {
        {-1.5f, {255, 128, 0}},
        {0.0f, {128, 128, 128}},
        {1.5f, {51, 51, 51}},
    };
    for (const Case& c : cases) {
        const PixelRgb p = readPixel(pixelX(c.x), pixelY(0.0f));
        EXPECT_NEAR(p.r, c.expected.r, 2) << c.x;
        EXPECT_NEAR(p.g, c.expected.g, 2) << c.x;
        EXPECT_NEAR(p.b, c.expected.b, 2) << c.x;
    }
}

TEST_F(CelShaderGl, OutlinesEverywhereButSceneEight)
{
    addBackFacingTriangle({0.0f, 0.0f, -5.0f});
    struct Case {
        int sceneIndex;
        bool outline;
    };
    // Scene 14 comes after 8 to show that draw turns the outline back on instead of leaving it
    // off.
    const Case cases[] = {{5, true}, {8, false}, {14, true}};
    for (const Case& c : cases) {
        // Without a clear, the edges drawn for the previous scene would still be there when scene
        // 8 is checked.
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        shader.m_sceneIndex = c.sceneIndex;
        shader.draw(&scene);
        EXPECT_EQ(shader.m_outline, c.outline) << c.sceneIndex;
        // The lower edge of the triangle, and its never-filled inside.
        const PixelRgb edge = readPixel(pixelX(0.0f), pixelY(-0.3f));
        const PixelRgb inside = readPixel(pixelX(0.0f), pixelY(0.0f));
        EXPECT_EQ(edge.g, c.outline ? 0 : 255) << c.sceneIndex;
        EXPECT_EQ(inside.g, 255) << c.sceneIndex;
    }
}

TEST_F(CelShaderGl, ObjectsOutsideTheFrustumAreSkippedUnlessItIsOff)
{
    // The bounding sphere sits far below the view; the geometry does not.
    CiObject* pObject = scene.addObject();
    // At depth 5 the view reaches only 5 tan 22.5 deg, about 2.07 units, below its centre, so a
    // sphere of radius 0.6 at y = -30 is outside.
    makeQuad(pObject, {0.0f, -30.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 1);
    for (int i = 0; i < 4; ++i)
        pObject->m_pVertices[i].m_position.y += 30.0f;

    for (bool enabled : {true, false}) {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        frustum->m_enabled = enabled;
        shader.draw(&scene);
        const PixelRgb p = readPixel(pixelX(0.0f), pixelY(0.0f));
        // Blue decides: 255 is the untouched white background, 0 the orange quad in its full band.
        EXPECT_EQ(p.b, enabled ? 255 : 0) << enabled;
    }
}

TEST_F(CelShaderGl, DrawLeavesFilledPolygonsBackCullingAndTheMatrices)
{
    makeQuad(scene.addObject(), {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 0);
    // A matrix other than the identity shows whether draw restores what it found or merely resets
    // it.
    glTranslatef(0.1f, 0.2f, 0.3f);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    // Scene 5 draws with the outline pass and scene 8 without it, so both ways out of draw are
    // checked.
    for (int sceneIndex : {5, 8}) {
        shader.m_sceneIndex = sceneIndex;
        shader.draw(&scene);
        glGetFloatv(GL_MODELVIEW_MATRIX, after);
        // Compared bit by bit: undoing a translation with its opposite could leave rounding
        // errors, while a push and pop does not.
        EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
        GLint modes[2], cull = 0;
        // GL returns two values here, the front mode and then the back mode, so the array needs
        // both places.
        glGetIntegerv(GL_POLYGON_MODE, modes);
        EXPECT_EQ(modes[0], GL_FILL);
        EXPECT_EQ(modes[1], GL_FILL);
        glGetIntegerv(GL_CULL_FACE_MODE, &cull);
        EXPECT_EQ(cull, GL_BACK);
        EXPECT_FALSE(glIsEnabled(GL_LINE_SMOOTH));
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
        // The outline pass switches the ramp off; without it the ramp stays on.
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_1D), sceneIndex == 8 ? GL_TRUE : GL_FALSE);
    }
    glLoadIdentity();
}

TEST_F(CelShaderGl, OutlineSetsItsLineStateAndRestoresFilling)
{
    CiObject* pObject = addBackFacingTriangle({0.0f, 0.0f, -5.0f});
    shader.m_outlineColour = {0.25f, 0.5f, 0.75f};
    // The ramp is switched on and the width set to 1 first, so the checks below can pass only if
    // drawOutline changes them.
    glEnable(GL_TEXTURE_1D);
    glLineWidth(1.0f);
    shader.drawOutline(pObject);

    GLfloat width = 0, colour[4];
    glGetFloatv(GL_LINE_WIDTH, &width);
    // The width stays at m_lineWidth after the call: filling and culling are put back, but a later
    // line drawer must set its own width.
    EXPECT_EQ(width, 5.0f);
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_FLOAT_EQ(colour[0], 0.25f);
    EXPECT_FLOAT_EQ(colour[1], 0.5f);
    EXPECT_FLOAT_EQ(colour[2], 0.75f);
    GLint depthFunc = 0, cull = 0, src = 0, dst = 0, modes[2];
    glGetIntegerv(GL_DEPTH_FUNC, &depthFunc);
    // With GL_LEQUAL, lines at exactly the depth of an already filled surface still pass, which
    // GL_LESS would reject.
    EXPECT_EQ(depthFunc, GL_LEQUAL);
    glGetIntegerv(GL_CULL_FACE_MODE, &cull);
    EXPECT_EQ(cull, GL_BACK);
    glGetIntegerv(GL_POLYGON_MODE, modes);
    EXPECT_EQ(modes[1], GL_FILL);
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    glGetIntegerv(GL_BLEND_SRC, &src);
    glGetIntegerv(GL_BLEND_DST, &dst);
    EXPECT_EQ(src, GL_SRC_ALPHA);
    EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_1D));
}

TEST_F(CelShaderGl, UnknownMaterialDrawsWhiteAndBadCornersAreSkipped)
{
    // The clear colour is black here, since a white quad could not be told from the fixture's
    // white background.
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    CiObject* pObject = scene.addObject();
    // Only materials 0 and 1 exist, so 7 is out of range; the fill must fall back to white instead
    // of reading past the array.
    makeQuad(pObject, {0.0f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 7);
    // A second object whose only face names a vertex it does not have.
    CiObject* pBroken = scene.addObject();
    makeQuad(pBroken, {1.5f, 0.0f, -5.0f}, {0.0f, 0.0f, 1.0f}, 1);
    // One index lies above the four vertices and one below zero, so both ends of the range check
    // are covered, one in each face.
    pBroken->m_pFaces[0].m_vertex[2] = 4000;
    pBroken->m_pFaces[1].m_vertex[0] = -1;
    shader.m_sceneIndex = 8;
    shader.draw(&scene);

    const PixelRgb white = readPixel(pixelX(0.0f), pixelY(0.0f));
    EXPECT_EQ(white.r, 255);
    EXPECT_EQ(white.g, 255);
    EXPECT_EQ(white.b, 255);
    const PixelRgb broken = readPixel(pixelX(1.5f), pixelY(0.0f));
    // Material 1 would give red 255 here, so 0 means that the background was left showing.
    EXPECT_EQ(broken.r, 0);
    // The clear colour is context state, so white is put back for whatever draws next.
    glClearColor(1.0f, 1.0f, 1.0f, 1.0f);
}
