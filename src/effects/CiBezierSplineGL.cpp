// SPDX-License-Identifier: MIT
#include "effects/CiBezierSplineGL.h"

#include "services/CiLog.h"
#include "services/CiRandom.h"

#include <cstring>

CiBezierSplineGL::CiBezierSplineGL()
    : m_splineCount(DEFAULT_SPLINE_COUNT), m_pQuadratic(nullptr), m_pCubic(nullptr), m_pLog(nullptr)
{
    std::strcpy(m_tag, "BSGL:");
}

CiBezierSplineGL::~CiBezierSplineGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiBezierSplineGL'", m_tag);
    // Deleting a null array does nothing, so an object whose create() never ran can be destroyed
    // as well.
    delete[] m_pQuadratic;
    m_pQuadratic = nullptr;
    delete[] m_pCubic;
    m_pCubic = nullptr;
    ciLogLine(m_pLog, "%s deleted storage for %i splines", m_tag, m_splineCount);
}

void CiBezierSplineGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiBezierSplineGL'", m_tag);
    // A negative count becomes 0: the arrays are then allocated empty and the loop below does not
    // run.
    const int count = m_splineCount > 0 ? m_splineCount : 0;
    // Releases the arrays of an earlier create(), so a second call replaces the curves instead of
    // leaking them. On the first call both pointers are still null.
    delete[] m_pQuadratic;
    delete[] m_pCubic;
    m_pQuadratic = new CiQuadraticSpline[count];
    m_pCubic = new CiCubicSpline[count];
    ciLogLine(m_pLog, "%s created storage for %i splines", m_tag, m_splineCount);

    // The draws alternate between the two kinds, curve by curve.
    static const float quadraticValues[5] = {0.0f, 1.0f, 0.0f, 0.5f, 3.0f};
    static const float cubicValues[5] = {0.0f, 1.0f, 1.0f, 0.5f, 3.0f};
    // Each pass takes 9 random numbers for the quadratic curve and then 12 for the cubic one, so
    // the default 16 pairs use 336. Splitting this into two loops would give the curves different
    // points.
    for (int i = 0; i < count; ++i) {
        CiQuadraticSpline& q = m_pQuadratic[i];
        for (int p = 0; p < 3; ++p)
            for (int c = 0; c < 3; ++c)
                q.m_points[p][c] = ciSignedRandom();
        std::memcpy(q.m_values, quadraticValues, sizeof(q.m_values));

        CiCubicSpline& cu = m_pCubic[i];
        for (int p = 0; p < 4; ++p)
            for (int c = 0; c < 3; ++c)
                cu.m_points[p][c] = ciSignedRandom();
        std::memcpy(cu.m_values, cubicValues, sizeof(cu.m_values));
    }
}
