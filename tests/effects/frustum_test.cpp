// SPDX-License-Identifier: MIT
#include "effects/CiFrustumGL.h"
#include "support/TestSupport.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks that view-frustum planes are taken correctly from the current GL matrices and that
// spheres are sorted against them. One test writes the planes of a cube by hand and needs no GL;
// the others set up projection and model-view first, then call extractPlanes(), and only then ask
// sphereInFrustum(), which works from the stored planes. The last geometric test compares the
// answers with a clip-space calculation done here in double precision.
class Frustum : public testing::Test {
protected:
    // The GLU and glRotatef calls in the tests multiply onto the current matrix, so each test has
    // to start from identity.
    void SetUp() override
    {
        ASSERT_TRUE(ensureGlContext());
        resetGlMatrices();
    }
};

// The unit cube |x|, |y|, |z| <= 1, planes in the stored order.
void setCubePlanes(CiFrustumGL& frustum)
{
    // Each row is a, b, c, d with a*x + b*y + c*z + d positive on the inner side. The order is
    // right, left, bottom, top, far, near; the first row reads 1 - x > 0.
    const float planes[6][4] = {
        {-1, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {0, -1, 0, 1}, {0, 0, -1, 1}, {0, 0, 1, 1},
    };
    for (int p = 0; p < 6; ++p)
        for (int e = 0; e < 4; ++e)
            frustum.m_planes[p][e] = planes[p][e];
}

} // namespace

// A sphere is outside as soon as its centre's signed distance to one plane is not greater than
// minus the radius. At x = 3 with radius 2 the right plane gives 1 - 3 = -2, which equals -2, so
// it is outside; at x = 2.5 the distance -1.5 is greater, so it is inside. With radius 0 a point
// on a plane counts as outside.
TEST(FrustumSphere, TouchingFromOutsideIsOutsideStraddlingIsInside)
{
    CiFrustumGL frustum;
    setCubePlanes(frustum);
    const struct {
        float x, y, z, radius;
        bool inside;
        const char* what;
    } cases[] = {
        {0, 0, 0, 0, true, "centre"},
        {3, 0, 0, 2, false, "touches the right plane from outside"},
        {2.5f, 0, 0, 2, true, "straddles the right plane"},
        {0, -3, 0, 2, false, "touches the bottom plane from outside"},
        {0, 0, -2, 1.5f, true, "straddles the near plane"},
        {0, 0, 5, 3.9f, false, "beyond the far plane"},
        {1, 0, 0, 0, false, "a point on a plane"},
        {0.999f, 0.999f, -0.999f, 0, true, "a point just inside a corner"},
        {0, 1.001f, 0, 0, false, "a point just outside the top"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(frustum.sphereInFrustum(c.x, c.y, c.z, c.radius), c.inside) << c.what;
}

TEST_F(Frustum, PlanesComeInTheirOrderWithInwardUnitNormals)
{
    CiFrustumGL frustum;
    // Identity matrices: the clip cube itself, scaled to show the normalising.
    resetGlMatrices();
    // With this scale the right plane comes out as 1 - 2x, normal length 2. Dividing all four
    // elements by 2 gives (-1, 0, 0, 0.5), so a missing normalisation would show in the offset as
    // well.
    glScalef(2.0f, 2.0f, 2.0f);
    frustum.extractPlanes();
    // With scale 2 every plane is |coordinate| <= 0.5.
    const float expected[6][4] = {
        {-1, 0, 0, 0.5f}, {1, 0, 0, 0.5f}, {0, 1, 0, 0.5f}, {0, -1, 0, 0.5f}, {0, 0, -1, 0.5f}, {0, 0, 1, 0.5f},
    };
    for (int p = 0; p < 6; ++p)
        for (int e = 0; e < 4; ++e)
            EXPECT_NEAR(frustum.m_planes[p][e], expected[p][e], 1e-6) << "plane " << p << " element " << e;
}

TEST_F(Frustum, SceneProjectionKeepsSpheresInFrontAndDropsThoseBehind)
{
    CiFrustumGL frustum;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(45.0, 640.0 / 480.0, 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    frustum.extractPlanes();
    // The eye looks down negative z, so -10 is in front of it and 10 behind.
    EXPECT_TRUE(frustum.sphereInFrustum(0, 0, -10, 1));
    EXPECT_FALSE(frustum.sphereInFrustum(0, 0, 10, 1));
    // Single precision puts the far plane only roughly at 1000.
    EXPECT_TRUE(frustum.sphereInFrustum(0, 0, -900, 1));
    EXPECT_FALSE(frustum.sphereInFrustum(0, 0, -1100, 1));
    // Points on either side of the near plane at 0.01.
    EXPECT_FALSE(frustum.sphereInFrustum(0, 0, -0.005f, 0));
    EXPECT_TRUE(frustum.sphereInFrustum(0, 0, -0.02f, 0));
    // The top plane at depth 10 lies at y = 10 tan 22.5 degrees.
    const float top = 10.0f * std::tan(22.5f * static_cast<float>(M_PI) / 180.0f);
    EXPECT_TRUE(frustum.sphereInFrustum(0, top - 0.01f, -10, 0));
    EXPECT_FALSE(frustum.sphereInFrustum(0, top + 0.01f, -10, 0));
}

// Radius 0 turns the sphere test into a point test, which can be compared with the clip condition
// -w < x, y, z < w.
TEST_F(Frustum, AgreesWithTheClipTestForAMovedAndTurnedView)
{
    CiFrustumGL frustum;
    glMatrixMode(GL_PROJECTION);
    gluPerspective(60.0, 4.0 / 3.0, 0.5, 50.0);
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(3.0, 2.0, 5.0, 0.0, 0.5, 0.0, 0.0, 1.0, 0.0);
    glRotatef(25.0f, 0.0f, 0.0f, 1.0f);
    frustum.extractPlanes();

    double pr[16], mv[16];
    glGetDoublev(GL_PROJECTION_MATRIX, pr);
    glGetDoublev(GL_MODELVIEW_MATRIX, mv);
    int inside = 0, outside = 0;
    for (int i = -6; i <= 6; ++i) {
        for (int j = -6; j <= 6; ++j) {
            for (int k = -6; k <= 6; ++k) {
                // The three steps differ, and the 13 x 13 x 13 points reach well past the view on
                // its sides.
                const double p[4] = {i * 1.7, j * 1.3, k * 2.1, 1.0};
                double eye[4] = {0, 0, 0, 0}, clip[4] = {0, 0, 0, 0};
                // GL stores matrices column by column, so row r of column c is at c * 4 + r.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        eye[r] += mv[c * 4 + r] * p[c];
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 4; ++c)
                        clip[r] += pr[c * 4 + r] * eye[c];
                const double w = clip[3];
                // The smallest of w - |x|, w - |y| and w - |z| is positive only when the point is
                // within all six planes. Behind the eye w is negative, which makes the margin
                // negative too.
                double margin = w - std::fabs(clip[0]);
                margin = std::min(margin, w - std::fabs(clip[1]));
                margin = std::min(margin, w - std::fabs(clip[2]));
                if (std::fabs(margin) < 1e-3)
                    continue;  // too close to a plane for float rounding
                const bool expected = margin > 0;
                (expected ? inside : outside)++;
                EXPECT_EQ(frustum.sphereInFrustum(float(p[0]), float(p[1]), float(p[2]), 0.0f), expected)
                    << p[0] << ", " << p[1] << ", " << p[2];
            }
        }
    }
    // The grid must exercise both answers to mean anything.
    EXPECT_GT(inside, 50);
    EXPECT_GT(outside, 50);
}

TEST_F(Frustum, StartsEnabledAndLogsItsLifetime)
{
    // The capture is declared outside the inner block because the frustum's destructor still
    // writes to its log.
    LogCapture capture;
    {
        CiFrustumGL frustum;
        EXPECT_TRUE(frustum.m_enabled);
        frustum.m_pLog = &capture.log;
        frustum.create();
    }
    EXPECT_EQ(capture.lines(),
              (std::vector<std::string>{"FRGL: creating 'CiFrustumGL'", "FRGL: deleting 'CiFrustumGL'"}));
}
