// SPDX-License-Identifier: MIT
#include "effects/CiBezierSplineGL.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

TEST(BezierSpline, CurvesDrawTheirPointsAlternatingByKind)
{
    CiBezierSplineGL splines;
    // Set before create, which allocates and fills this many splines of both kinds.
    splines.m_splineCount = 3;
    // Seeding again with the same number below replays the same sequence, so the points can be
    // compared exactly instead of within a tolerance.
    ciSeedRandom(77);
    splines.create();

    // The same draws in the expected order: quadratic i (9), then cubic i (12).
    ciSeedRandom(77);
    // One index uses 21 draws, so three use 63. The order is part of the contract: a single extra
    // or swapped draw shifts the values that follow it.
    for (int i = 0; i < 3; ++i) {
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(splines.m_pQuadratic[i].m_points[p][c], ciSignedRandom()) << i;
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 3; ++c)
                EXPECT_EQ(splines.m_pCubic[i].m_points[p][c], ciSignedRandom()) << i;
        // The two kinds differ in the third value alone: 0 for the quadratic and 1 for the cubic.
        const float quadraticValues[5] = {0.0f, 1.0f, 0.0f, 0.5f, 3.0f};
        const float cubicValues[5] = {0.0f, 1.0f, 1.0f, 0.5f, 3.0f};
        for (int k = 0; k < 5; ++k) {
            EXPECT_EQ(splines.m_pQuadratic[i].m_values[k], quadraticValues[k]);
            EXPECT_EQ(splines.m_pCubic[i].m_values[k], cubicValues[k]);
        }
    }
}

TEST(BezierSpline, RecordsKeepTheirSizes)
{
    // Nine coordinates plus five values make 14 floats, and twelve plus five make 17; an added
    // field or padding would break this.
    EXPECT_EQ(sizeof(CiQuadraticSpline), 14 * sizeof(float));
    EXPECT_EQ(sizeof(CiCubicSpline), 17 * sizeof(float));
}

TEST(BezierSpline, StorageLinesReportTheSameCount)
{
    LogCapture capture;
    {
        // The block ends before the log is read, so the two deletion lines from the destructor are
        // included.
        CiBezierSplineGL splines;
        EXPECT_EQ(splines.m_splineCount, 16);
        splines.m_pLog = &capture.log;
        splines.create();
        for (int i = 0; i < splines.m_splineCount; ++i)
            for (int p = 0; p < 4; ++p)
                for (int c = 0; c < 3; ++c) {
                    // Both ends of the range are accepted, since ciSignedRandom supplies the
                    // coordinates.
                    EXPECT_GE(splines.m_pCubic[i].m_points[p][c], -1.0f);
                    EXPECT_LE(splines.m_pCubic[i].m_points[p][c], 1.0f);
                }
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{
                                   "BSGL: creating 'CiBezierSplineGL'",
                                   "BSGL: created storage for 16 splines",
                                   "BSGL: deleting 'CiBezierSplineGL'",
                                   "BSGL: deleted storage for 16 splines",
                               }));
}
