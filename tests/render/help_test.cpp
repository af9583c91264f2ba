// SPDX-License-Identifier: MIT
#include "render/CiHelpGL.h"
#include "render/CiTexManagerGL.h"
#include "support/TestSupport.h"
#include "GlFeedback.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

namespace {

// Calls the drawing helper on a real GL context and checks it in two ways: by the corners and
// texture coordinates caught in feedback mode, matched through expectCorners, and by pixels read
// back through redAt. GL state stays in the context from one test to the next, so SetUp puts the
// viewport, matrices, switches and colour back to a known start. Many tests then set switches or
// matrices against the expected result, so that a helper which does nothing can't pass.
class HelpGL : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        glViewport(0, 0, 640, 480);
        resetGlMatrices();
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_CULL_FACE);
        glDisable(GL_LIGHTING);
        glColor4f(1, 1, 1, 1);
    }
};

// GL returns matrices column by column, so elements 12, 13 and 14 hold the translation.
std::vector<float> matrix(GLenum which)
{
    std::vector<float> m(16);
    glGetFloatv(which, m.data());
    return m;
}

GLint matrixMode()
{
    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    return mode;
}

// Red channel of one pixel, window coordinates from the bottom left.
int redAt(int x, int y)
{
    return readPixel(x, y).r;
}

// A corner measured from the top of the window, as the pixel rectangles are; feedback gives y from
// the bottom.
struct Corner {
    float x, yFromTop, s, t;
};

// The drawn corners, each with its texture coordinate, in any order.
void expectCorners(const std::vector<FbPrimitive>& prims, int height, const std::vector<Corner>& corners)
{
    const std::vector<FbVertex> vertices = distinctVertices(prims);
    // Equal counts, together with every expected corner being found below, rule out extra corners.
    // A failure here leaves this function but not the calling test.
    ASSERT_EQ(vertices.size(), corners.size());
    for (size_t i = 0; i < corners.size(); ++i) {
        bool found = false;
        // height - v.y turns GL's y round: in a 480-pixel window the top edge, y = 480, becomes 0.
        // Positions may be off by a thousandth of a pixel, texture coordinates by a millionth.
        for (const FbVertex& v : vertices)
            found = found || (std::fabs(v.x - corners[i].x) < 1e-3 && std::fabs(height - v.y - corners[i].yFromTop) < 1e-3 &&
                              std::fabs(v.s - corners[i].s) < 1e-6 && std::fabs(v.t - corners[i].t) < 1e-6);
        EXPECT_TRUE(found) << "corner " << i << " at (" << corners[i].x << ", " << corners[i].yFromTop
                           << ") with texture (" << corners[i].s << ", " << corners[i].t << ")";
    }
}

} // namespace

TEST_F(HelpGL, CreateFillsSwingTablePercentFactorsAndAZeroRenderTarget)
{
    // Declared outside the block so that it outlives the helper, whose destructor still writes to
    // it.
    LogCapture capture;
    CiTexManagerGL texManager;
    {
        CiHelpGL help;
        help.m_pLog = &capture.log;
        help.m_pTexManager = &texManager;
        help.m_width = 800;
        help.m_height = 600;
        // The size must be set before this call, which derives the pixels per percent from it: 800
        // / 100 = 8 and 600 / 100 = 6.
        help.create();
        EXPECT_FLOAT_EQ(help.m_pixelsPerPercentX, 8.0f);
        EXPECT_FLOAT_EQ(help.m_pixelsPerPercentY, 6.0f);

        // The entries follow 180 x sin(2 pi x index / 1024): 256 is a quarter turn and gives 180,
        // 768 gives -180. Entry 30 gives 32.947, where a straight line up to entry 256 would give
        // only 21.09, so the small indexes check the curve.
        const struct {
            int index;
            float degrees;
        } swings[] = {{0, 0.0f}, {256, 180.0f}, {512, 0.0f}, {768, -180.0f}, {30, 32.9472f}, {3, 3.3132f}};
        for (const auto& s : swings)
            EXPECT_NEAR(help.m_swingTable[s.index], s.degrees, 1e-3) << "entry " << s.index;

        const GLuint name = texManager.m_textures[CiHelpGL::RENDER_TARGET_SLOT];
        ASSERT_NE(name, 0u);
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0, height = 0, minFilter = 0, magFilter = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, &height);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, &minFilter);
        glGetTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, &magFilter);
        EXPECT_EQ(width, 256);
        EXPECT_EQ(height, 256);
        EXPECT_EQ(minFilter, GL_LINEAR);
        EXPECT_EQ(magFilter, GL_LINEAR);
        // Filled with a non-zero byte first, so the zeros compared below must have come from the
        // texture.
        std::vector<unsigned char> pixels(256 * 256 * 4, 0xAB);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        EXPECT_EQ(pixels, std::vector<unsigned char>(256 * 256 * 4, 0));
    }
    const std::vector<std::string> expected = {"HFGL: creating 'CiHelpGL'", "HFGL: render to texture applied to [5632]",
                                               "HFGL: deleting 'CiHelpGL'"};
    std::vector<std::string> lines = capture.lines();
    // Only the helper's own lines; the texture manager logs with its own tag.
    std::vector<std::string> own;
    // By now the block has closed and the helper is gone, so its "deleting" line is in the
    // capture.
    for (const std::string& line : lines)
        if (line.rfind("HFGL:", 0) == 0)
            own.push_back(line);
    EXPECT_EQ(own, expected);
}

TEST_F(HelpGL, BindTextureEnablesTexturingAndBindsTheSlotsName)
{
    CiTexManagerGL texManager;
    GLuint name = 0;
    glGenTextures(1, &name);
    // The name is put straight into the manager's table: bindTexture takes a slot number and has
    // to look up the GL name there.
    texManager.m_textures[12288] = name;
    CiHelpGL help;
    help.m_pTexManager = &texManager;
    help.bindTexture(12288);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_EQ(static_cast<GLuint>(bound), name);
    EXPECT_EQ(help.slotTexture(12288), name);
    // Empty and unknown slots name no texture.
    for (int slot : {12289, -1, CiTexManagerGL::SLOT_COUNT})
        EXPECT_EQ(help.slotTexture(slot), 0u) << slot;
    glDeleteTextures(1, &name);
}

// The placement alone: the switch and matrix of a view-plane quad, no quad.
TEST_F(HelpGL, ViewQuadPlacementIsTheQuadsStateWithoutTheQuad)
{
    CiHelpGL help;
    // x and y are the offsets that should give placeViewQuad the same matrix as the quad. The
    // grown quad needs 0, 0, because growing changes its corners and not its placement.
    const struct {
        const char* name;
        std::function<void()> quad;
        float x, y;
    } cases[] = {
        {"moved", [&] { help.drawViewQuad(0.1f, -0.2f); }, 0.1f, -0.2f},
        {"grown", [&] { help.drawGrownViewQuad(0.25f, 0.5f); }, 0.0f, 0.0f},
    };
    for (const auto& c : cases) {
        // A stray translation, which the quad has to replace. If it multiplied instead, the second
        // round would start from another matrix and end in a different one.
        glTranslatef(9, 9, 9);
        c.quad();
        const std::vector<float> drawn = matrix(GL_MODELVIEW_MATRIX);
        // The quad has turned texturing on; off again, it shows that the placement alone turns it
        // on too.
        glDisable(GL_TEXTURE_2D);
        glTranslatef(9, 9, 9);
        EXPECT_TRUE(captureFeedback([&] { help.placeViewQuad(c.x, c.y); }).empty()) << c.name;
        EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), drawn) << c.name;
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D)) << c.name;
    }
}

TEST_F(HelpGL, OrthoPairRestoresBothMatricesAndSelectsTheModelView)
{
    CiHelpGL help;
    // Neither matrix is left at identity, so a pair that merely reset them would fail the
    // comparison at the end.
    glTranslatef(1, 2, 3);
    const std::vector<float> modelView = matrix(GL_MODELVIEW_MATRIX);
    // The projection stays the current matrix when beginOrtho is called, so the model-view mode
    // checked afterwards must be the helper's own choice.
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 4.0 / 3.0, 0.01, 1000.0);
    const std::vector<float> projection = matrix(GL_PROJECTION_MATRIX);

    help.beginOrtho();
    EXPECT_EQ(matrixMode(), GL_MODELVIEW);
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), (std::vector<float>{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}));
    // Window pixels, y downwards: (0, 0) is the top left corner of clip space.
    const std::vector<float> ortho = matrix(GL_PROJECTION_MATRIX);
    // 640 pixels span the clip width of 2, and the negative y scale turns the picture over. Pixel
    // (640, 480) lands at 640 x 2/640 - 1 = 1 and 480 x -2/480 + 1 = -1, the bottom right corner.
    EXPECT_FLOAT_EQ(ortho[0], 2.0f / 640.0f);
    EXPECT_FLOAT_EQ(ortho[5], -2.0f / 480.0f);
    EXPECT_FLOAT_EQ(ortho[12], -1.0f);
    EXPECT_FLOAT_EQ(ortho[13], 1.0f);
    help.endOrtho();

    EXPECT_EQ(matrixMode(), GL_MODELVIEW);
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), modelView);
    EXPECT_EQ(matrix(GL_PROJECTION_MATRIX), projection);
}

TEST_F(HelpGL, ScreenQuadIsUprightOverTheWindowAndSetsItsSwitches)
{
    CiHelpGL help;
    // Switched on so that the checks below show the quad switching them off.
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    // The top corners carry t = 1 because GL's texture rows start at the bottom; that keeps the
    // picture upright although y runs downwards here.
    expectCorners(captureFeedback([&] { help.drawScreenQuad(); }), 480,
               {{0, 0, 0, 1}, {0, 480, 0, 0}, {640, 480, 1, 0}, {640, 0, 1, 1}});
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));

    // Untextured: every corner comes back with texture coordinate (0, 0).
    glTexCoord2f(0, 0);
    expectCorners(captureFeedback([&] { help.drawScreenRect(); }), 480,
                  {{0, 0, 0, 0}, {0, 480, 0, 0}, {640, 480, 0, 0}, {640, 0, 0, 0}});
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
}

TEST_F(HelpGL, PercentRectanglesTruncateToPixelsAndScrollTheTexture)
{
    // One percent is 8 x 6 pixels at 800 x 600, so 33 to 66 percent is 264 to 528. At 640 pixels
    // it is 6.4 wide: 33 gives 211.2 and 66 gives 422.4, cut to 211 and 422. s and t are the
    // texture offset at the lower left corner.
    const struct {
        int width, height;
        int x1, y1, x2, y2;
        float s, t;
        float left, top, right, bottom;
    } cases[] = {
        {800, 600, 0, 0, 25, 100, 1.0f, 0.25f, 0, 0, 200, 600},
        {800, 600, 33, 0, 66, 100, 0.0f, 0.0f, 264, 0, 528, 600},
        {640, 480, 33, 10, 66, 90, 0.5f, -2.0f, 211, 48, 422, 432},
    };
    for (const auto& c : cases) {
        CiHelpGL help;
        help.m_width = c.width;
        help.m_height = c.height;
        help.create();
        // The viewport must match the helper's size, or the window coordinates in the feedback
        // wouldn't equal its pixels.
        glViewport(0, 0, c.width, c.height);
        glEnable(GL_TEXTURE_2D);
        // Whatever the offset, the rectangle spans exactly one texture width and height, from s to
        // s + 1 and from t to t + 1.
        expectCorners(captureFeedback([&] { help.drawPercentRect(c.x1, c.y1, c.x2, c.y2, c.s, c.t); }), c.height,
                   {{c.left, c.top, c.s, c.t + 1},
                    {c.left, c.bottom, c.s, c.t},
                    {c.right, c.bottom, c.s + 1, c.t},
                    {c.right, c.top, c.s + 1, c.t + 1}});
        EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));  // no switch changed
        EXPECT_EQ(matrixMode(), GL_MODELVIEW);
    }
}

TEST_F(HelpGL, ViewPlaneQuadsReplaceTheMatrixAndGrowAboutTheView)
{
    CiHelpGL help;
    // An orthographic box that shows the z = -1 plane: window x = (x + 2) x 100.
    glViewport(0, 0, 400, 400);
    glMatrixMode(GL_PROJECTION);
    glOrtho(-2, 2, -2, 2, -5, 5);
    glMatrixMode(GL_MODELVIEW);
    // For example, the left edge at 0.1 - 0.553 = -0.453 falls on window x 154.7.
    auto toWindow = [](float v) { return (v + 2.0f) * 100.0f; };

    glTranslatef(9, 9, 9);  // replaced, not multiplied
    const float left = 0.1f - 0.553f, bottom = -0.2f - 0.416f;
    // Corners as (x, y from the top of a 400-pixel window, s, t).
    auto corner = [&](float x, float y, float s, float t) { return Corner{toWindow(x), 400 - toWindow(y), s, t}; };
    expectCorners(captureFeedback([&] { help.drawViewQuad(0.1f, -0.2f); }), 400,
                  {corner(left, bottom, 0, 0), corner(left, bottom + 0.83f, 0, 1),
                   corner(left + 1.108f, bottom + 0.83f, 1, 1), corner(left + 1.108f, bottom, 1, 0)});
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    const std::vector<float> mv = matrix(GL_MODELVIEW_MATRIX);
    // The lower left corner sits in the matrix's translation, so the quad's own corners run from 0
    // to 1.108 and from 0 to 0.83.
    EXPECT_FLOAT_EQ(mv[12], 0.1f - 0.553f);
    EXPECT_FLOAT_EQ(mv[13], -0.2f - 0.416f);
    EXPECT_FLOAT_EQ(mv[14], -1.0f);

    // Grown by nothing it is the plain view quad; grown by (dx, dy) it widens
    // on every side and still spans the picture once.
    const std::vector<Corner> plain = {corner(-0.553f, -0.416f, 0, 0), corner(-0.553f, 0.414f, 0, 1),
                                       corner(0.555f, 0.414f, 1, 1), corner(0.555f, -0.416f, 1, 0)};
    expectCorners(captureFeedback([&] { help.drawViewQuad(0, 0); }), 400, plain);
    expectCorners(captureFeedback([&] { help.drawGrownViewQuad(0, 0); }), 400, plain);
    // Each side moves outwards by the full amount: left -0.553 - 0.25 = -0.803, right 0.555 + 0.25
    // = 0.805. Texture coordinates stay 0 to 1, so the picture is stretched, not repeated.
    expectCorners(captureFeedback([&] { help.drawGrownViewQuad(0.25f, 0.5f); }), 400,
                  {corner(-0.803f, -0.916f, 0, 0), corner(-0.803f, 0.914f, 0, 1), corner(0.805f, 0.914f, 1, 1),
                   corner(0.805f, -0.916f, 1, 0)});

    // The unit quad uses whatever transform is current.
    glLoadIdentity();
    glScalef(0.5f, 0.5f, 1.0f);
    // The quad runs from -1 to 1, so the half scale puts its corners at 0.5 either side of the
    // centre, window 150 to 250.
    expectCorners(captureFeedback([&] { help.drawUnitQuad(); }), 400,
                  {corner(-0.5f, -0.5f, 0, 0), corner(-0.5f, 0.5f, 0, 1), corner(0.5f, 0.5f, 1, 1),
                   corner(0.5f, -0.5f, 1, 0)});
}

TEST_F(HelpGL, ViewQuadCoversTheWholeSceneView)
{
    CiHelpGL help;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 640.0 / 480.0, 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT);
    glBindTexture(GL_TEXTURE_2D, 0);  // no texture: plain white
    // At distance 1 a 45 degree view reaches 0.4142 up and 0.5523 sideways. The quad's top at
    // 0.414 falls short by far less than a pixel, so the centres of the outermost pixels are still
    // covered.
    help.drawViewQuad(0, 0);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(redAt(0, 0), 255);
    EXPECT_EQ(redAt(639, 0), 255);
    EXPECT_EQ(redAt(0, 479), 255);
    EXPECT_EQ(redAt(639, 479), 255);
    // Shifted right by a tenth of the view, the left columns stay empty.
    glClear(GL_COLOR_BUFFER_BIT);
    // The left edge moves to -0.453, about 57 pixels in from the window's edge, so column 5 shows
    // the clear colour.
    help.drawViewQuad(0.1f, 0);
    glDisable(GL_TEXTURE_2D);
    EXPECT_EQ(redAt(5, 240), 0);
    EXPECT_EQ(redAt(320, 240), 255);
}

TEST_F(HelpGL, LetterboxBlacksOutTopAndBottomAndLeavesBlackCurrent)
{
    CiHelpGL help;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 640.0 / 480.0, 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    // The bars must ignore this translation and still put it back, as the matrix check further
    // down requires.
    glTranslatef(0.3f, 0.0f, -5.0f);
    const std::vector<float> before = matrix(GL_MODELVIEW_MATRIX);
    glEnable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_LIGHTING);
    glEnable(GL_CULL_FACE);
    glClearColor(1, 1, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    help.drawLetterbox();

    // |y| < 0.3 of the plane's +-0.4142 stays visible: bars of about 66 rows.
    const struct {
        // 0.3 / 0.4142 of the half height is about 174 rows, so the visible band runs from about
        // row 66 to 414. The rows tested lie some six or seven rows either side of those edges,
        // clear of rounding.
        int row;
        int red;
    } rows[] = {{0, 0}, {60, 0}, {72, 255}, {240, 255}, {407, 255}, {419, 0}, {479, 0}};
    for (const auto& r : rows) {
        // Columns close to both window edges show that the bars reach across the full width.
        EXPECT_EQ(redAt(2, r.row), r.red) << "row " << r.row;
        EXPECT_EQ(redAt(637, r.row), r.red) << "row " << r.row;
    }
    EXPECT_EQ(matrix(GL_MODELVIEW_MATRIX), before);
    for (GLenum cap : {GL_BLEND, GL_DEPTH_TEST, GL_TEXTURE_2D, GL_LIGHTING, GL_CULL_FACE})
        EXPECT_FALSE(glIsEnabled(cap)) << cap;
    // Starts as white so that the zeros must come from GL. Alpha is 0 as well, so a caller has to
    // set its own colour before drawing again.
    float colour[4] = {1, 1, 1, 1};
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0], 0.0f);
    EXPECT_EQ(colour[3], 0.0f);
}

TEST_F(HelpGL, TextureViewportIsTheRenderTargetSquare)
{
    CiHelpGL help;
    // The viewport stays at this size afterwards, matching the 256 x 256 texture that create
    // makes. Whoever draws to the window next has to set it again, as SetUp does for each test.
    help.setTextureViewport();
    GLint viewport[4] = {0, 0, 0, 0};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[0], 0);
    EXPECT_EQ(viewport[1], 0);
    EXPECT_EQ(viewport[2], 256);
    EXPECT_EQ(viewport[3], 256);
}
