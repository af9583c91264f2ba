// SPDX-License-Identifier: MIT
// The six clipping planes of the current view, taken from the GL matrices,
// and a bounding-sphere test against them, so the scene drawers can skip
// objects that cannot be seen.
#pragma once

class CiLog;

class CiFrustumGL {
public:
    enum { PLANE_RIGHT = 0, PLANE_LEFT, PLANE_BOTTOM, PLANE_TOP, PLANE_FAR, PLANE_NEAR, PLANE_COUNT };

    CiFrustumGL();
    ~CiFrustumGL();

    void create();
    void extractPlanes();
    // False only when the sphere lies completely outside one of the planes.
    bool sphereInFrustum(float x, float y, float z, float radius);

    bool m_enabled;
    float m_planes[PLANE_COUNT][4];  // a, b, c, d; unit normal points inwards
    CiLog* m_pLog;
    char m_tag[8];
};
