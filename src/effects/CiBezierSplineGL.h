// SPDX-License-Identifier: MIT
// Storage for a set of random quadratic and cubic Bezier curves with control
// points in [-1, 1]^3. Created at start-up and kept until shutdown; nothing
// draws the curves in this program.
#pragma once

class CiLog;

// Three control points, then five fixed values.
struct CiQuadraticSpline {
    float m_points[3][3];
    float m_values[5];
};

// Four control points, then five fixed values.
struct CiCubicSpline {
    float m_points[4][3];
    float m_values[5];
};

class CiBezierSplineGL {
public:
    static const int DEFAULT_SPLINE_COUNT = 16;

    CiBezierSplineGL();
    ~CiBezierSplineGL();

    void create();

    int m_splineCount;
    CiQuadraticSpline* m_pQuadratic;
    CiCubicSpline* m_pCubic;
    CiLog* m_pLog;
    char m_tag[8];
};
