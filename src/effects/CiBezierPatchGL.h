// SPDX-License-Identifier: MIT
// One bicubic Bezier patch (4 x 4 control points) tessellated into a textured
// display list of triangle strips. Built once at start-up; the list stays
// compiled for the whole run. The tessellation is a template over a sink so
// that the same vertex stream can be compiled into GL or captured.
#pragma once

#include "scene/CiSceneTypes.h"

#include <GL/gl.h>

#include <cstddef>
#include <vector>

class CiLog;
class CiTexManagerGL;

class CiBezierPatchGL {
public:
    static const int DEFAULT_DIVISIONS = 24;
    static const int DEFAULT_TEXTURE_SLOT = 4096;

    CiBezierPatchGL();
    ~CiBezierPatchGL();

    void create();
    void buildDisplayList();

    // Point of the cubic curve at t. The parameter runs against the point
    // order: t = 1 gives p0, t = 0 gives p3.
    static CiVector bernstein(float t, const CiVector& p0, const CiVector& p1, const CiVector& p2,
                              const CiVector& p3);

    // Sends the patch as m_divisions strips to the sink:
    //   sink.beginStrip(); sink.vertex(s, t, x, y, z) ...; sink.endStrip();
    // with texture coordinates (s, t) and the vertex in double precision.
    template <class Sink>
    void tessellate(Sink& sink) const;

    int m_divisions;
    CiVector m_anchors[4][4];  // row by row, columns along x
    GLuint m_displayList;
    int m_textureSlot;
    CiTexManagerGL* m_pTexManager;
    CiLog* m_pLog;
    char m_tag[8];
};

template <class Sink>
void CiBezierPatchGL::tessellate(Sink& sink) const
{
    const int n = m_divisions;
    if (n <= 0)
        return;
    std::vector<CiVector> row(static_cast<std::size_t>(n) + 1);

    // The first row runs along the last column of the control grid.
    for (int v = 0; v <= n; ++v)
        row[v] = bernstein(static_cast<float>(v) / static_cast<float>(n), m_anchors[0][3],
                           m_anchors[1][3], m_anchors[2][3], m_anchors[3][3]);

    for (int u = 1; u <= n; ++u) {
        const float p = static_cast<float>(u) / static_cast<float>(n);
        const float pOld = static_cast<float>(u - 1) / static_cast<float>(n);
        CiVector q[4];
        for (int r = 0; r < 4; ++r)
            q[r] = bernstein(p, m_anchors[r][0], m_anchors[r][1], m_anchors[r][2], m_anchors[r][3]);

        sink.beginStrip();
        for (int v = 0; v <= n; ++v) {
            const float s = static_cast<float>(v) / static_cast<float>(n);
            sink.vertex(pOld, s, row[v].x, row[v].y, row[v].z);
            row[v] = bernstein(s, q[0], q[1], q[2], q[3]);
            sink.vertex(p, s, row[v].x, row[v].y, row[v].z);
        }
        sink.endStrip();
    }
}
