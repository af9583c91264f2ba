// SPDX-License-Identifier: MIT
#include "effects/CiDesignLinesGL.h"
#include "render/CiHelpGL.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// Checks an effect of drifting bands of light, first as plain numbers and then as pixels. The
// plain tests set the generator state by hand, so the values drawn by create() can be predicted,
// and they move single bands with drift(). The fixture tests draw one visible band through
// render() and read pixels back, which needs a GL context and the scene perspective before the
// first draw.
float signedFrom(int first, int second)
{
    return static_cast<float>(first - second) * (1.0f / 32767.0f);
}

} // namespace

TEST(DesignLinesBands, CreateDrawsOpacityEdgeAndSpeedPerBand)
{
    LogCapture capture;
    CiDesignLinesGL lines;
    lines.m_pLog = &capture.log;
    // The state has to be set right before create(), because the expected values are the first six
    // draws that follow it.
    g_randomState = 1;
    lines.create();

    // The classic generator from state 1: 41, 18467, 6334, 26500, 19169, 15724.
    EXPECT_FLOAT_EQ(lines.m_lineColour[0][3], (signedFrom(41, 18467) + 1.0f) * 0.2f);
    // Worked through: (6334 - 26500) / 32767 = -0.6154, and half of that puts band 0 at y =
    // -0.3077.
    EXPECT_FLOAT_EQ(lines.m_lineY[0], signedFrom(6334, 26500) * 0.5f);
    EXPECT_FLOAT_EQ(lines.m_lineSpeed[0], (signedFrom(19169, 15724) + 1.0f) * 0.00005f);

    // Band by band, three signed draws each.
    g_randomState = 1;
    // Replaying from the same state only matches if create() draws opacity, position and speed in
    // this order for a band before it goes on to the next one. A signed draw lies in -1 to 1, so
    // the opacity ends up between 0 and 0.4.
    for (int i = 0; i < CiDesignLinesGL::LINE_COUNT; ++i) {
        EXPECT_EQ(lines.m_lineColour[i][3], (ciSignedRandom() + 1.0f) * 0.2f) << i;
        EXPECT_EQ(lines.m_lineY[i], ciSignedRandom() * 0.5f) << i;
        EXPECT_EQ(lines.m_lineSpeed[i], (ciSignedRandom() + 1.0f) * 0.00005f) << i;
        EXPECT_EQ(lines.m_lineHeight[i], 0.02f);
        EXPECT_EQ(lines.m_lineColour[i][0] + lines.m_lineColour[i][1] + lines.m_lineColour[i][2], 0.0f);
        EXPECT_GE(lines.m_lineColour[i][3], 0.0f);
        EXPECT_LE(lines.m_lineColour[i][3], 0.4f);
    }
    EXPECT_EQ(lines.m_style, 1);
    EXPECT_EQ(lines.m_alpha, 1.0f);
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"LDGL: creating 'CiDesignLinesGL'"}));
}

TEST(DesignLinesBands, DriftMovesHalvesApartAndWrapsPastTheEdges)
{
    struct Case {
        int band;
        float y, speed, delta, expected;
    };
    // The wrap sets the position to the opposite edge and drops the overshoot: band 5 reaches
    // 0.4995 + 0.001 = 0.5005 and lands on -0.5, not on -0.4995.
    const Case cases[] = {
        {0, 0.0f, 0.0001f, 100.0f, 0.01f},       // lower half rises
        {40, 0.0f, 0.0001f, 100.0f, -0.01f},     // upper half sinks
        {31, 0.5f, 0.0f, 1000.0f, 0.5f},         // speed 0 never moves; 0.5 itself does not wrap
        {5, 0.4995f, 0.0001f, 10.0f, -0.5f},     // passes 0.5: back to the bottom
        {32, -0.4995f, 0.0001f, 10.0f, 0.5f},    // passes -0.5: back to the top
        {63, -0.5f, 0.0001f, 0.0f, -0.5f},
    };
    for (const Case& c : cases) {
        CiDesignLinesGL lines;
        lines.m_lineY[c.band] = c.y;
        lines.m_lineSpeed[c.band] = c.speed;
        lines.drift(c.delta);
        EXPECT_FLOAT_EQ(lines.m_lineY[c.band], c.expected) << c.band << " " << c.y;
    }
}

class DesignLinesGl : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        glViewport(0, 0, 640, 480);
        setScenePerspective();
        glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        // One visible red band across the middle of the window; the rest clear.
        lines.m_pHelp = &help;
        for (int i = 0; i < CiDesignLinesGL::LINE_COUNT; ++i) {
            lines.m_lineHeight[i] = 0.02f;
            lines.m_lineY[i] = -0.3f;
        }
        lines.m_lineColour[0][0] = 1.0f;
        lines.m_lineColour[0][3] = 1.0f;
        // With a height of 0.02 the band reaches from -0.01 to 0.01, across the pixel row that
        // redAt() reads.
        lines.m_lineY[0] = -0.01f;
    }

    // Reads the red of the middle row at a view-plane x. For x = 0.5 the column is 320 + 289.7,
    // cut to 609; for -0.5 it is 30.
    int redAt(float x) const
    {
        // At depth 1 the view plane spans +-0.5523 over 640 pixels.
        const int px = static_cast<int>(320.0f + x / 0.5523f * 320.0f);
        return readPixel(px, 240).r;
    }

    // The effect keeps a pointer to the helper, so the helper is declared first and destroyed
    // last.
    CiHelpGL help;
    CiDesignLinesGL lines;
};

TEST_F(DesignLinesGl, StylesDrawFlatFadedOrNothing)
{
    struct Case {
        int style;
        float alpha;
        int middle, nearEdge;
    };
    // Style 1 fades linearly from a / 8 at x = +-0.6 to a at x = 0: at x = 0.5
    // the opacity is 1/8 + 7/8 x 1/6 = 0.271.
    const Case cases[] = {
        {0, 1.0f, 255, 255},
        {1, 1.0f, 255, 69},
        {1, 0.5f, 128, 35},
        {2, 1.0f, 0, 0},
    };
    for (const Case& c : cases) {
        glClear(GL_COLOR_BUFFER_BIT);
        lines.m_style = c.style;
        lines.m_alpha = c.alpha;
        // No time passes, so the band stays on the row being read through all the cases.
        help.m_frameDelta = 0.0f;
        lines.render();
        EXPECT_NEAR(redAt(0.0f), c.middle, 3) << c.style << " " << c.alpha;
        EXPECT_NEAR(redAt(0.5f), c.nearEdge, 3) << c.style << " " << c.alpha;
        EXPECT_NEAR(redAt(-0.5f), c.nearEdge, 3) << c.style << " " << c.alpha;
    }
}

TEST_F(DesignLinesGl, RenderSetsItsSwitchesKeepsTheMatrixAndDriftsByTheFrameTime)
{
    // These switches are turned on first, so finding them off afterwards can only be the work of
    // render().
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    // If this shift reached the band, x = 0 would show a point half a unit from its centre, which
    // style 1 draws at about 69 instead of 255.
    glTranslatef(0.5f, 0.0f, 0.0f);
    float before[16], after[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, before);

    lines.m_lineSpeed[0] = 0.0001f;
    lines.m_lineSpeed[40] = 0.0001f;
    help.m_frameDelta = 50.0f;
    lines.render();

    glGetFloatv(GL_MODELVIEW_MATRIX, after);
    EXPECT_EQ(std::memcmp(before, after, sizeof(before)), 0);
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // The band is drawn where it was (the loaded identity ignores the caller's transform).
    EXPECT_NEAR(redAt(0.0f), 255, 3);
    // The step is 0.0001 x 50 = 0.005, upwards for band 0 and downwards for band 40.
    EXPECT_FLOAT_EQ(lines.m_lineY[0], -0.01f + 0.005f);
    EXPECT_FLOAT_EQ(lines.m_lineY[40], -0.3f - 0.005f);
    glLoadIdentity();
}
