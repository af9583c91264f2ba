// SPDX-License-Identifier: MIT
#include "effects/CiFrustumGL.h"
#include "render/CiHelpGL.h"
#include "render/CiRendererGL.h"
#include "render/CiTexManagerGL.h"
#include "scene/CiObject.h"
#include "scene/CiScene.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace {

// What one drawn object left in the feedback buffer: its number, and where
// its marker point (local (1, 0, 0)) ended up, if it was inside the view.
struct Drawn {
    // The number the object's list passed to glPassThrough, which is the list's index in the
    // fixture's lists.
    int id;
    // Stays false when the marker was clipped: feedback mode then writes the pass-through token
    // but no point token.
    bool hasPoint;
    // In units of the fixture's box, and meaningful only when hasPoint is true; otherwise they are
    // zeros.
    float x, y, z;

    // The rotation about the vertical axis that took (1, 0, 0) there, relative to the object's x.
    float angleAbout(float originX, float originZ) const
    {
        // A turn by a about +y takes (1, 0, 0) to (cos a, 0, -sin a), hence the negated z. At 90
        // degrees the point lies at (0, 0, -1) from its origin, and atan2(1, 0) gives 90. The
        // result lies within -180 to 180, so a half turn may come out with either sign.
        return static_cast<float>(std::atan2(-(z - originZ), x - originX) * 180.0 / M_PI);
    }
};

} // namespace

// Runs the real renderer and reads back what it drew without looking at pixels. addMarked gives
// each object a display list that names itself, drawAndRecord draws in feedback mode and parses
// the tokens, and the tests compare the resulting numbers and angles with the renderer's own
// fields. Tests of plain GL state call drawScene directly and query the context afterwards.
class RendererDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The context has to exist before the objects below make GL calls. If this fails,
        // googletest skips the test body but still runs TearDown.
        ASSERT_TRUE(ensureGlContext());
        texManager.reset(new CiTexManagerGL());
        renderer.reset(new CiRendererGL());
        renderer->m_pTexManager = texManager.get();
        renderer->init();

        // A box of +-4 in every direction, looking down -z.
        glViewport(0, 0, 640, 480);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Near is -4 and far is 4, so eye z = 4 has window depth 0 and z = -4 has depth 1.
        // drawAndRecord inverts exactly this box and the 640 x 480 viewport; change them together.
        glOrtho(-4.0, 4.0, -4.0, 4.0, -4.0, 4.0);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glLineWidth(1.0f);
        scene->setMaterialCount(1);
    }

    void TearDown() override
    {
        for (GLuint list : lists)
            glDeleteLists(list, 1);
        // Undoes a translation that a test left on the modelview matrix, which belongs to the
        // context and not to the fixture.
        glLoadIdentity();
    }

    // Also drops the material count, so callers set it again. The display lists stay in lists, so
    // numbering goes on across scenes instead of restarting at 0.
    void resetScene() { scene.reset(new CiScene()); }

    // An object whose display list announces its number and draws one point at local (1, 0, 0).
    CiObject* addMarked(const char* name, float x, float y, float z, float radius = 1.0f)
    {
        CiObject* pObject = scene->addObject();
        pObject->setName(name);
        pObject->setPosition(x, y, z);
        pObject->m_radius = radius;
        const GLuint list = glGenLists(1);
        glNewList(list, GL_COMPILE);
        // Taken before the push_back below, so the number equals the list's index: the first
        // object gets 0. The call is compiled into the list, so the token appears only when the
        // renderer executes that list.
        glPassThrough(static_cast<GLfloat>(lists.size()));
        glBegin(GL_POINTS);
        glVertex3f(1.0f, 0.0f, 0.0f);
        glEnd();
        glEndList();
        lists.push_back(list);
        pObject->m_displayList = list;
        return pObject;
    }

    // Draws the scene in feedback mode and turns window coordinates back into the box's.
    std::vector<Drawn> drawAndRecord()
    {
        // A marked object takes at most 6 floats here, 2 for its number and 4 for its point, so 34
        // of them need 204 of the 65536. On overflow glRenderMode returns a negative count, the
        // loop below does not run and the result is empty.
        std::vector<GLfloat> buffer(1 << 16);
        // GL requires the buffer to be set before feedback mode is entered.
        glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
        glRenderMode(GL_FEEDBACK);
        renderer->drawScene(scene.get());
        // Leaving feedback mode returns the number of floats written, not the number of tokens.
        const GLint used = glRenderMode(GL_RENDER);

        std::vector<Drawn> drawn;
        // Tokens differ in length, so each branch advances i itself: 2 for a token and its number,
        // 4 for a token and x, y, z.
        for (GLint i = 0; i < used;) {
            const GLint token = static_cast<GLint>(buffer[i]);
            if (token == GL_PASS_THROUGH_TOKEN) {
                drawn.push_back({static_cast<int>(buffer[i + 1]), false, 0, 0, 0});
                i += 2;
            } else if (token == GL_POINT_TOKEN) {
                // A point carries no number of its own. It belongs to the latest pass-through
                // token, which the list emits first.
                EXPECT_FALSE(drawn.empty());
                if (!drawn.empty()) {
                    Drawn& d = drawn.back();
                    d.hasPoint = true;
                    // Window x 400 gives (1.25 - 1) * 4 = 1.
                    d.x = (buffer[i + 1] / 320.0f - 1.0f) * 4.0f;
                    d.y = (buffer[i + 2] / 240.0f - 1.0f) * 4.0f;
                    // Depth grows away from the viewer while z falls, hence the sign: depth 0.375
                    // gives -(0.75 - 1) * 4 = 1.
                    d.z = -(buffer[i + 3] * 2.0f - 1.0f) * 4.0f;
                }
                i += 4;
            } else {
                // The length of another token is not known here, so parsing cannot resume after
                // it.
                ADD_FAILURE() << "unexpected feedback token " << token;
                break;
            }
        }
        return drawn;
    }

    // Lists each object whose display list ran, even if its point was clipped. That separates
    // objects the renderer skipped from objects GL merely clipped.
    std::vector<int> drawnIds()
    {
        std::vector<int> ids;
        for (const Drawn& d : drawAndRecord())
            ids.push_back(d.id);
        return ids;
    }

    // The renderer keeps a raw pointer to the texture manager. Members are destroyed in reverse
    // order, so declaring the manager first makes it outlive the renderer.
    std::unique_ptr<CiTexManagerGL> texManager;
    std::unique_ptr<CiRendererGL> renderer;
    std::unique_ptr<CiScene> scene{new CiScene()};
    std::vector<GLuint> lists;
};

TEST_F(RendererDraw, SwingingObjectsTurnByTheirOwnPhases)
{
    addMarked("xa", 0.0f, 0.0f, 0.0f);
    addMarked("xb", 0.0f, 0.0f, 0.0f);
    renderer->m_frameDelta = 20.0f;
    const float* table = renderer->m_pHelp->m_swingTable;

    // The first frame shows the starting phases 0 and 30, although the frame delta is already 20:
    // a phase is used first and advanced afterwards.
    auto first = drawAndRecord();
    ASSERT_EQ(first.size(), 2u);
    EXPECT_NEAR(first[0].angleAbout(0, 0), 0.0f, 0.05f);
    EXPECT_NEAR(first[1].angleAbout(0, 0), table[30], 0.05f);
    // Pins the table itself, not just its use: 180 * sin(2 * pi * 30 / 1024) is 32.95.
    EXPECT_NEAR(first[1].angleAbout(0, 0), 32.95f, 0.05f);

    // 20 ms at 0.15 steps per ms: three steps further.
    auto second = drawAndRecord();
    ASSERT_EQ(second.size(), 2u);
    EXPECT_NEAR(second[0].angleAbout(0, 0), table[3], 0.05f);
    EXPECT_NEAR(second[1].angleAbout(0, 0), table[33], 0.05f);
    EXPECT_EQ(renderer->m_swingPhase[0], 6);
    EXPECT_EQ(renderer->m_swingPhase[1], 36);
    EXPECT_EQ(renderer->m_swingPhase[2], 60);  // no third swinging object: untouched
}

TEST_F(RendererDraw, SwingPhasesGrowByTheTruncatedStepAndRestartAtZero)
{
    addMarked("x", 0.0f, 0.0f, 0.0f);
    struct Case {
        int start;
        float delta;
        int expected;
    };
    // Phases are whole numbers from 0 to 1023, and a step is delta * 0.15 with the fraction
    // dropped. From 1000, 100 ms adds 15; from 100, 6.6 ms adds 0.99 and so nothing.
    const Case cases[] = {
        {0, 20.0f, 3},
        {0, 5.0f, 0},        // 0.75 of a step is lost every frame
        {100, 6.6f, 100},
        {1000, 100.0f, 1015},
        {1020, 30.0f, 0},    // 1024.5: back to 0
        {1020, 60.0f, 0},    // 1029: back to 0, not to the remainder 5
        {1023, 7.0f, 0},
        {500, -20.0f, 497},
        {1, -20.0f, 0},      // would go below 0: restarts at 0 as well
    };
    for (const Case& c : cases) {
        // Set anew for every case, because each draw advances it.
        renderer->m_swingPhase[0] = c.start;
        renderer->m_frameDelta = c.delta;
        drawAndRecord();
        EXPECT_EQ(renderer->m_swingPhase[0], c.expected) << c.start << " + " << c.delta;
    }
}

TEST_F(RendererDraw, SwingingObjectsBeyondThirtyTwoStandStill)
{
    // Two more objects than there are phases, so numbers 32 and 33 have none to use.
    for (int i = 0; i < 34; ++i)
        addMarked("x", 0.0f, 0.0f, 0.0f);
    for (int& phase : renderer->m_swingPhase)
        phase = 256;  // 180 degrees
    // With no time passing, the phases stay at 256, a quarter of the 1024-step period and the peak
    // of the swing.
    renderer->m_frameDelta = 0.0f;
    CiTexManagerGL* const pTexManager = renderer->m_pTexManager;
    auto drawn = drawAndRecord();
    ASSERT_EQ(drawn.size(), 34u);
    for (int i = 0; i < 34; ++i) {
        ASSERT_TRUE(drawn[i].hasPoint) << i;
        // fabs because a half turn can be read back as 180 or -180.
        EXPECT_NEAR(std::fabs(drawn[i].angleAbout(0, 0)), i < 32 ? 180.0f : 0.0f, 0.05f) << i;
    }
    EXPECT_EQ(renderer->m_pTexManager, pTexManager);  // the field after the arrays is intact
}

TEST_F(RendererDraw, CullingSparesSwingingObjectsAndSceneThree)
{
    struct Case {
        const char* name;
        int mode;
        bool frustumOn;
        bool drawn;
    };
    // The first two are culled, also with a name in y. Each of the others lifts culling in one
    // way: a name in x, scene 3, or the frustum switched off.
    const Case cases[] = {
        {"a", 0, true, false},
        {"ya", 1, true, false},
        {"xa", 0, true, true},
        {"a", 3, true, true},
        {"a", 0, false, true},
    };
    for (const Case& c : cases) {
        resetScene();
        scene->setMaterialCount(1);
        // The control object: it must be drawn in every case, so a frustum that rejects everything
        // fails too.
        addMarked("in view", 0.0f, 0.0f, 0.0f);
        addMarked(c.name, 40.0f, 0.0f, 0.0f);  // far outside the box
        renderer->m_mode = c.mode;
        renderer->m_pFrustum->m_enabled = c.frustumOn;
        const std::vector<int> ids = drawnIds();
        // Each case adds two lists, so its objects are the last two numbers: 0 and 1 in the first
        // case, 2 and 3 in the second.
        const std::vector<int> expected = c.drawn ? std::vector<int>{static_cast<int>(lists.size()) - 2,
                                                                     static_cast<int>(lists.size()) - 1}
                                                  : std::vector<int>{static_cast<int>(lists.size()) - 2};
        EXPECT_EQ(ids, expected) << c.name << " mode " << c.mode << " frustum " << c.frustumOn;
    }
    renderer->m_pFrustum->m_enabled = true;
}

TEST_F(RendererDraw, SceneThreeSpinsEveryObjectAboutItsOwnAxis)
{
    addMarked("a", 1.0f, 0.5f, 0.0f);
    addMarked("xb", -1.0f, 0.0f, 0.0f);
    renderer->m_mode = 3;
    renderer->m_spinAngle = 10.0f;
    // Slot 0 goes to "xb" although it is the second object: phases are counted over swinging
    // objects only.
    renderer->m_swingPhase[0] = 30;
    renderer->m_frameDelta = 20.0f;
    auto drawn = drawAndRecord();
    ASSERT_EQ(drawn.size(), 2u);
    ASSERT_TRUE(drawn[0].hasPoint);
    // Drawn with the angle set above; the advance to 11 comes after it has been used.
    EXPECT_NEAR(drawn[0].angleAbout(1.0f, 0.0f), 10.0f, 0.05f);
    EXPECT_NEAR(drawn[0].y, 0.5f, 0.02f);
    // Swing first, then the spin: the angles add up.
    EXPECT_NEAR(drawn[1].angleAbout(-1.0f, 0.0f), renderer->m_pHelp->m_swingTable[30] + 10.0f, 0.05f);
    EXPECT_FLOAT_EQ(renderer->m_spinAngle, 11.0f);  // 20 ms at 0.05 degrees per ms

    renderer->m_mode = 0;
    drawn = drawAndRecord();
    EXPECT_NEAR(drawn[0].angleAbout(1.0f, 0.0f), 0.0f, 0.05f);
    EXPECT_FLOAT_EQ(renderer->m_spinAngle, 12.0f);  // the spin keeps counting in every scene
}

TEST_F(RendererDraw, OutlinesOnlyInTheirScenesAndNeverForY)
{
    // drawOutline leaves its 5-pixel line width behind: the trace of an outline.
    addMarked("a", 0.0f, 0.0f, 0.0f);
    for (int mode = 0; mode <= 14; ++mode) {
        const bool expected = mode == 1 || mode == 2 || mode == 4 || mode == 7 || mode == 9 ||
                              mode == 10 || mode == 11 || mode == 13;
        EXPECT_EQ(CiRendererGL::modeHasOutlines(mode), expected) << mode;
        // Reset before each draw, since a 5 left by the previous scene would pass for an outline.
        glLineWidth(1.0f);
        renderer->m_mode = mode;
        renderer->drawScene(scene.get());
        GLfloat width = 0;
        glGetFloatv(GL_LINE_WIDTH, &width);
        EXPECT_EQ(width, expected ? 5.0f : 1.0f) << mode;
    }
    // Scene 1 outlined this same object in the loop above, so the new name alone makes the
    // difference.
    scene->m_pFirstObject->setName("ya");
    glLineWidth(1.0f);
    renderer->m_mode = 1;
    renderer->drawScene(scene.get());
    GLfloat width = 0;
    glGetFloatv(GL_LINE_WIDTH, &width);
    EXPECT_EQ(width, 1.0f);
}

TEST_F(RendererDraw, MaterialStateFollowsTheMaterial)
{
    GLuint texture = 0;
    glGenTextures(1, &texture);
    resetScene();
    // The scene index picks a block of 256 texture slots: material 2 of scene 2 looks in slot 2 *
    // 256 + 2 = 514.
    scene->setIndex(2);
    scene->setMaterialCount(4);
    scene->m_pMaterials[0].m_colour = {0.2f, 0.4f, 0.6f};
    scene->m_pMaterials[1].m_colour = {0.2f, 0.4f, 0.6f};
    scene->m_pMaterials[1].m_transparent = true;
    scene->m_pMaterials[1].m_alpha = 0.5f;
    scene->m_pMaterials[2].m_textured = true;
    scene->m_pMaterials[3].m_textured = true;
    scene->m_pMaterials[3].m_environment = true;
    scene->m_pMaterials[3].m_transparent = true;
    scene->m_pMaterials[3].m_alpha = 0.5f;
    texManager->m_textures[2 * 256 + 2] = texture;
    texManager->m_textures[2 * 256 + 3] = texture;
    CiObject* pObject = addMarked("a", 0.0f, 0.0f, 0.0f);

    struct Case {
        int material;
        bool blend, texture2d;
        float r, g, b;
        GLuint bound;
        GLint genMode;
    };
    const Case cases[] = {
        {0, false, false, 0.2f, 0.4f, 0.6f, 0, GL_EYE_LINEAR},
        {1, true, false, 0.2f, 0.4f, 0.6f, 0, GL_EYE_LINEAR},   // alpha ends up 1
        {2, false, true, 1.0f, 1.0f, 1.0f, texture, GL_EYE_LINEAR},
        {3, true, true, 1.0f, 1.0f, 1.0f, texture, GL_SPHERE_MAP},
        {4, false, false, 1.0f, 1.0f, 1.0f, 0, GL_EYE_LINEAR},  // no such material: white
        {-1, false, false, 1.0f, 1.0f, 1.0f, 0, GL_EYE_LINEAR},
    };
    for (const Case& c : cases) {
        pObject->m_materialId = c.material;
        // Start from values the draw has to change where a case expects it: no texture bound, a
        // generation mode other than sphere mapping, and lighting on.
        glBindTexture(GL_TEXTURE_2D, 0);
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_EYE_LINEAR);
        glEnable(GL_LIGHTING);
        renderer->drawScene(scene.get());
        EXPECT_EQ(glIsEnabled(GL_BLEND), c.blend ? GL_TRUE : GL_FALSE) << c.material;
        EXPECT_TRUE(glIsEnabled(GL_CULL_FACE)) << c.material;
        EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST)) << c.material;
        EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL)) << c.material;
        EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << c.material;
        EXPECT_EQ(glIsEnabled(GL_TEXTURE_2D), c.texture2d ? GL_TRUE : GL_FALSE) << c.material;
        // Generation is off again after the draw even for the environment material; only the mode
        // read below still shows that it was used.
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S)) << c.material;
        EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T)) << c.material;
        GLfloat colour[4];
        glGetFloatv(GL_CURRENT_COLOR, colour);
        EXPECT_FLOAT_EQ(colour[0], c.r) << c.material;
        EXPECT_FLOAT_EQ(colour[1], c.g) << c.material;
        EXPECT_FLOAT_EQ(colour[2], c.b) << c.material;
        EXPECT_FLOAT_EQ(colour[3], 1.0f) << c.material;
        GLint bound = -1, genMode = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ(static_cast<GLuint>(bound), c.bound) << c.material;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &genMode);
        EXPECT_EQ(genMode, c.genMode) << c.material;
        if (c.blend) {
            GLint src = 0, dst = 0;
            glGetIntegerv(GL_BLEND_SRC, &src);
            glGetIntegerv(GL_BLEND_DST, &dst);
            EXPECT_EQ(src, GL_SRC_ALPHA);
            EXPECT_EQ(dst, GL_ONE_MINUS_SRC_ALPHA);
        }
    }
    glDisable(GL_TEXTURE_2D);
}

TEST_F(RendererDraw, DrawingKeepsTheCallersMatrix)
{
    addMarked("xa", 0.5f, 0.0f, 0.0f);
    addMarked("b", 0.0f, 1.0f, 0.0f);
    renderer->m_mode = 3;
    // A matrix other than the identity, so that a draw ending in glLoadIdentity would be noticed.
    glTranslatef(0.25f, 0.0f, 0.0f);
    GLfloat before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);
    renderer->drawScene(scene.get());
    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(before[i], after[i]) << i;
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
}

TEST_F(RendererDraw, TexGenModesAndSwitches)
{
    struct Case {
        int mode;
        GLint expected;
    };
    const Case cases[] = {{0, GL_EYE_LINEAR}, {1, GL_OBJECT_LINEAR}, {2, GL_SPHERE_MAP}, {3, GL_OBJECT_LINEAR}};
    for (const Case& c : cases) {
        // Each case starts from object-linear, which modes 0 and 2 have to replace and modes 1 and
        // 3 have to end on.
        glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_OBJECT_LINEAR);
        // Switched off first, so the enabled checks below can only be met by setTexGen.
        renderer->disableTexGen();
        renderer->setTexGen(c.mode);
        GLint s = 0, t = 0;
        glGetTexGeniv(GL_S, GL_TEXTURE_GEN_MODE, &s);
        glGetTexGeniv(GL_T, GL_TEXTURE_GEN_MODE, &t);
        EXPECT_EQ(s, c.expected) << c.mode;
        EXPECT_EQ(t, c.expected) << c.mode;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_S)) << c.mode;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_GEN_T)) << c.mode;
    }
    renderer->disableTexGen();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_S));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_GEN_T));
}

TEST_F(RendererDraw, DefaultLightIsLightSevenInTheCurrentView)
{
    glDisable(GL_LIGHT7);
    glPushMatrix();
    // GL transforms a light's position by the modelview matrix current when it is set and stores
    // the result. The light's own (0, 0, 5) becomes (1, 2, 8), and the glPopMatrix below no longer
    // affects it.
    glTranslatef(1.0f, 2.0f, 3.0f);
    renderer->setDefaultLight();
    glPopMatrix();

    GLfloat position[4], ambient[4], diffuse[4];
    glGetLightfv(GL_LIGHT7, GL_POSITION, position);
    glGetLightfv(GL_LIGHT7, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT7, GL_DIFFUSE, diffuse);
    const GLfloat expectedPosition[4] = {1.0f, 2.0f, 8.0f, 1.0f};
    const GLfloat expectedAmbient[4] = {0.25f, 0.25f, 0.25f, 1.0f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(position[i], expectedPosition[i]) << i;
        EXPECT_FLOAT_EQ(ambient[i], expectedAmbient[i]) << i;
        EXPECT_FLOAT_EQ(diffuse[i], 1.0f) << i;
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHT7));
    // Setting up the light leaves the general lighting switch off.
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));

    // Numbers outside 0..7 touch nothing.
    glDisable(GL_LIGHT0);
    // Clears an error recorded earlier, so the check below concerns the two applyLight calls.
    glGetError();
    renderer->applyLight(8);
    renderer->applyLight(-1);
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
    EXPECT_FALSE(glIsEnabled(GL_LIGHT0));
    renderer->applyLight(0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHT7);
}
