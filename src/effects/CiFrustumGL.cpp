// SPDX-License-Identifier: MIT
#include "effects/CiFrustumGL.h"

#include "services/CiLog.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <cstring>

CiFrustumGL::CiFrustumGL()
    : m_enabled(true), m_pLog(nullptr)
{
    // Zeroed planes give distance 0 for every point, so until extractPlanes runs a sphere with a
    // positive radius passes the test.
    std::memset(m_planes, 0, sizeof(m_planes));
    std::snprintf(m_tag, sizeof(m_tag), "%s", "FRGL:");
}

CiFrustumGL::~CiFrustumGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiFrustumGL'", m_tag);
}

void CiFrustumGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiFrustumGL'", m_tag);
}

void CiFrustumGL::extractPlanes()
{
    float pr[16];
    float mv[16];
    glGetFloatv(GL_PROJECTION_MATRIX, pr);
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);

    // GL stores matrices by columns, so this is projection times modelview in the same layout:
    // clip[4 * r + col] is row col of column r.
    float clip[16];
    for (int r = 0; r < 4; ++r) {
        for (int col = 0; col < 4; ++col) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k)
                sum += mv[4 * r + k] * pr[4 * k + col];
            clip[4 * r + col] = sum;
        }
    }

    // Column j of the combined matrix added to or taken from its last column.
    struct PlaneRule {
        int j;
        float sign;
    };
    // The order must match the PLANE_ enum, as p indexes both. Each rule is one clip limit: x <= w
    // becomes w - x >= 0, the right plane.
    const PlaneRule rules[PLANE_COUNT] = {
        {0, -1.0f}, {0, 1.0f}, {1, 1.0f}, {1, -1.0f}, {2, -1.0f}, {2, 1.0f},
    };
    for (int p = 0; p < PLANE_COUNT; ++p) {
        float* plane = m_planes[p];
        for (int e = 0; e < 4; ++e)
            plane[e] = clip[4 * e + 3] + rules[p].sign * clip[4 * e + rules[p].j];
        // Dividing d along with the normal makes the sphere test yield a true distance, comparable
        // with a radius.
        const float length = std::sqrt(plane[0] * plane[0] + plane[1] * plane[1] + plane[2] * plane[2]);
        for (int e = 0; e < 4; ++e)
            plane[e] /= length;
    }
}

// Takes the centre in the coordinates the modelview expected when extractPlanes ran. For a right
// plane of (-1, 0, 0, 1), x = 3 gives -2: radius 2 is rejected, 2.5 passes.
bool CiFrustumGL::sphereInFrustum(float x, float y, float z, float radius)
{
    for (int p = 0; p < PLANE_COUNT; ++p) {
        const float* plane = m_planes[p];
        const float dist = plane[0] * x + plane[2] * z + plane[1] * y + plane[3];
        if (dist <= -radius)
            return false;
    }
    return true;
}
