// SPDX-License-Identifier: MIT
#include "effects/CiBezierPatchGL.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <string>
#include <vector>

namespace {

// The position is held in double and s and t in float, matching the sink's vertex call, so the
// corner checks below can compare positions with EXPECT_DOUBLE_EQ.
struct Vertex {
    float s, t;
    double x, y, z;
};

// Records the strips the tessellation sends.
struct CaptureSink {
    std::vector<std::vector<Vertex>> strips;
    // Opens the strip that the following vertex calls append to; vertex uses strips.back(), so a
    // vertex sent before the first beginStrip would be undefined behaviour.
    void beginStrip() { strips.emplace_back(); }
    void vertex(float s, float t, double x, double y, double z) { strips.back().push_back({s, t, x, y, z}); }
    // Nothing to close: the next beginStrip starts a new inner vector, so the recording does not
    // show whether endStrip was called.
    void endStrip() {}
};

CiVector vec(float x, float y, float z)
{
    return {x, y, z};
}

} // namespace

TEST(BezierPatch, CurvePointRunsAgainstThePointOrder)
{
    // p0 touches x alone, p1 y alone and p2 z alone, while p3 touches all three, so two swapped
    // weights change at least one component.
    const CiVector p0 = vec(1, 0, 0), p1 = vec(0, 2, 0), p2 = vec(0, 0, 4), p3 = vec(8, 8, 8);
    struct Case {
        float t;
        CiVector expected;
    };
    // The parameter runs backwards: t = 1 yields the first point and t = 0 the last. The expected
    // values come to (1.125, 1.75, 2.5) at t = 0.5 and (217, 234, 324) / 64 at t = 0.25.
    const Case cases[] = {
        {1.0f, p0},
        {0.0f, p3},
        // (p0 + 3 p1 + 3 p2 + p3) / 8
        {0.5f, vec((1 + 0 + 0 + 8) / 8.0f, (0 + 6 + 0 + 8) / 8.0f, (0 + 0 + 12 + 8) / 8.0f)},
        // t^3 p0 + 3t^2(1-t) p1 + 3t(1-t)^2 p2 + (1-t)^3 p3 at t = 0.25
        {0.25f, vec(1 / 64.0f + 8 * 27 / 64.0f, 2 * 9 / 64.0f + 8 * 27 / 64.0f, 4 * 27 / 64.0f + 8 * 27 / 64.0f)},
    };
    for (const Case& c : cases) {
        const CiVector r = CiBezierPatchGL::bernstein(c.t, p0, p1, p2, p3);
        EXPECT_FLOAT_EQ(r.x, c.expected.x) << "t=" << c.t;
        EXPECT_FLOAT_EQ(r.y, c.expected.y) << "t=" << c.t;
        EXPECT_FLOAT_EQ(r.z, c.expected.z) << "t=" << c.t;
    }
}

TEST(BezierPatch, InitialControlGridIsFlatButForTheTopRow)
{
    CiBezierPatchGL patch;
    EXPECT_EQ(patch.m_divisions, 24);
    EXPECT_EQ(patch.m_textureSlot, 4096);
    // Zero is never a valid display list name in GL, so it stands for "no list built yet". This
    // test needs no GL context.
    EXPECT_EQ(patch.m_displayList, 0u);
    const float topZ[4] = {-0.5f, -1.0f, -1.0f, -0.5f};
    for (int r = 0; r < 4; ++r) {
        for (int k = 0; k < 4; ++k) {
            // Columns and rows step by 0.5 from -0.75, so index 3 gives 0.75: r = 3 is the top row
            // and k = 3 the right column.
            EXPECT_FLOAT_EQ(patch.m_anchors[r][k].x, -0.75f + 0.5f * k);
            EXPECT_FLOAT_EQ(patch.m_anchors[r][k].y, -0.75f + 0.5f * r);
            EXPECT_FLOAT_EQ(patch.m_anchors[r][k].z, r == 3 ? topZ[k] : 0.0f);
        }
    }
}

TEST(BezierPatch, TessellationGivesStripsFromTopRightCornerToBottomLeft)
{
    // 24 is the default. With 1, a single strip must span the whole patch. With 5, the step is not
    // exact in binary, yet s and t must still end at 1.
    for (int divisions : {24, 1, 5}) {
        CiBezierPatchGL patch;
        patch.m_divisions = divisions;
        CaptureSink sink;
        patch.tessellate(sink);
        // Fatal on purpose: the front() and back() calls further down are undefined on an empty
        // recording.
        ASSERT_EQ(static_cast<int>(sink.strips.size()), divisions);
        for (const auto& strip : sink.strips)
            EXPECT_EQ(static_cast<int>(strip.size()), 2 * (divisions + 1));

        // At u = v = 0 the reversed parameter picks the last control point of the top row,
        // m_anchors[3][3].
        const Vertex& first = sink.strips.front().front();
        EXPECT_FLOAT_EQ(first.s, 0.0f);
        EXPECT_FLOAT_EQ(first.t, 0.0f);
        EXPECT_DOUBLE_EQ(first.x, 0.75);
        EXPECT_DOUBLE_EQ(first.y, 0.75);
        EXPECT_DOUBLE_EQ(first.z, -0.5);

        // At u = v = 1 the curve point is the first control point of the bottom row,
        // m_anchors[0][0], whose z is 0.
        const Vertex& last = sink.strips.back().back();
        EXPECT_FLOAT_EQ(last.s, 1.0f);
        EXPECT_FLOAT_EQ(last.t, 1.0f);
        EXPECT_DOUBLE_EQ(last.x, -0.75);
        EXPECT_DOUBLE_EQ(last.y, -0.75);
        EXPECT_DOUBLE_EQ(last.z, 0.0);
    }
}

TEST(BezierPatch, EachStripRepeatsThePreviousRowThenTheNewOne)
{
    CiBezierPatchGL patch;
    patch.m_divisions = 4;
    CaptureSink sink;
    patch.tessellate(sink);
    ASSERT_EQ(sink.strips.size(), 4u);
    // The new row of strip u is the old row of strip u + 1.
    for (size_t u = 0; u + 1 < sink.strips.size(); ++u) {
        // Four divisions give five columns. In a strip, column v has the old row at index 2v and
        // the new row at 2v + 1, so adjoining strips share an edge without cracks.
        for (size_t v = 0; v < 5; ++v) {
            const Vertex& made = sink.strips[u][2 * v + 1];
            const Vertex& reused = sink.strips[u + 1][2 * v];
            EXPECT_DOUBLE_EQ(made.x, reused.x);
            EXPECT_DOUBLE_EQ(made.y, reused.y);
            EXPECT_DOUBLE_EQ(made.z, reused.z);
            EXPECT_FLOAT_EQ(made.s, reused.s);
            EXPECT_FLOAT_EQ(made.t, reused.t);
        }
    }
    // Mid-patch, the top row's bend pulls the surface away from the viewer.
    const Vertex& middle = sink.strips[1][2 * 2 + 1];  // u = 2/4, v = 2/4
    EXPECT_FLOAT_EQ(middle.s, 0.5f);
    EXPECT_FLOAT_EQ(middle.t, 0.5f);
    // An absolute tolerance is used because the expected value is 0, where a comparison in units
    // of the last place would allow almost no rounding error.
    EXPECT_NEAR(middle.x, 0.0, 1e-7);
    EXPECT_NEAR(middle.y, 0.0, 1e-7);
    // Row weights at 0.5 are 1/8, 3/8, 3/8, 1/8; the top row's mid-curve z is -0.875.
    EXPECT_NEAR(middle.z, -0.875 / 8.0, 1e-7);
}

class BezierPatchGl : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes googletest skip the test body, so no GL call runs without a
    // context.
    void SetUp() override { ASSERT_TRUE(ensureGlContext()); }
};

TEST_F(BezierPatchGl, CreateLogsALiveDisplayListAndTheDestructorFreesIt)
{
    LogCapture capture;
    // Kept outside the block so that the name can still be queried after the patch is gone.
    GLuint list = 0;
    {
        // The inner scope runs the destructor before the checks below, and capture, declared
        // earlier, outlives the patch that logs into it.
        CiBezierPatchGL patch;
        patch.m_pLog = &capture.log;
        patch.create();
        list = patch.m_displayList;
        ASSERT_NE(list, 0u);
        EXPECT_TRUE(glIsList(list));
    }
    EXPECT_FALSE(glIsList(list));
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "BPGL: creating 'CiBezierPatchGL'",
                                   "BPGL: display list " + std::to_string(list) + " for the nurb",
                                   "BPGL: deleting 'CiBezierPatchGL'",
                               }));
}

TEST_F(BezierPatchGl, RebuildingKeepsExactlyOneList)
{
    CiBezierPatchGL patch;
    patch.buildDisplayList();
    const GLuint first = patch.m_displayList;
    patch.buildDisplayList();
    const GLuint second = patch.m_displayList;
    // GL may hand out a freed name again, so the names are sure to differ only if the new list is
    // generated while the old one still exists.
    EXPECT_NE(first, second);
    EXPECT_FALSE(glIsList(first));
    EXPECT_TRUE(glIsList(second));
}

TEST_F(BezierPatchGl, ListDrawsTheTessellatedTriangles)
{
    CiBezierPatchGL patch;
    patch.m_divisions = 3;
    patch.buildDisplayList();

    // Identity transforms: window coordinates map straight back to the patch.
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadIdentity();
    // Culling also applies in feedback mode; left on, it could drop triangles by their winding and
    // spoil the count.
    glDisable(GL_CULL_FACE);

    // Three strips of six triangles at 11 values each need 198 values, so 4096 leaves ample room
    // for joining triangles.
    std::vector<GLfloat> buffer(4096);
    // The buffer must be set before feedback mode is entered. GL_3D returns x, y and z for each
    // vertex, with no colour or texture values.
    glFeedbackBuffer(static_cast<GLsizei>(buffer.size()), GL_3D, buffer.data());
    glRenderMode(GL_FEEDBACK);
    glCallList(patch.m_displayList);
    // Leaving feedback mode returns the number of values written, or a negative number if the
    // buffer overflowed; the ASSERT_GT below rejects both an empty and an overflowed result.
    const GLint used = glRenderMode(GL_RENDER);

    // The matrices are popped before the assertions, because a failed ASSERT returns at once and
    // would leave both stacks one level deeper for later tests.
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();

    ASSERT_GT(used, 0);
    int triangles = 0;
    for (GLint i = 0; i < used;) {
        // Each record is a token, a vertex count and then three values per vertex. Reading on
        // after an unexpected token would misplace every later offset, hence the fatal checks.
        ASSERT_EQ(buffer[i], static_cast<GLfloat>(GL_POLYGON_TOKEN));
        ASSERT_EQ(buffer[i + 1], 3.0f);
        if (triangles == 0) {
            // First vertex: the top row's last control point (0.75, 0.75, -0.5).
            const float x = buffer[i + 2] / viewport[2] * 2.0f - 1.0f;
            // Undoes the viewport mapping: in a window 480 high, y = 0.75 arrives as 420, and 420
            // / 480 * 2 - 1 is 0.75 again. Depth 0.25 likewise returns to z = -0.5.
            const float y = buffer[i + 3] / viewport[3] * 2.0f - 1.0f;
            const float z = buffer[i + 4] * 2.0f - 1.0f;
            EXPECT_NEAR(x, 0.75f, 1e-3f);
            EXPECT_NEAR(y, 0.75f, 1e-3f);
            EXPECT_NEAR(z, -0.5f, 1e-3f);
        }
        // GL may join the strips of a list with degenerate triangles; count
        // only those that cover an area.
        const float ax = buffer[i + 5] - buffer[i + 2], ay = buffer[i + 6] - buffer[i + 3];
        const float bx = buffer[i + 8] - buffer[i + 2], by = buffer[i + 9] - buffer[i + 3];
        // The cross product of two edges is twice the signed area; its sign depends on winding, so
        // it is compared with zero and not tested for being positive.
        if (ax * by - ay * bx != 0.0f)
            ++triangles;
        i += 2 + 3 * 3;
    }
    // Three strips of eight vertices, six triangles each.
    EXPECT_EQ(triangles, 3 * 6);
}
