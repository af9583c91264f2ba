// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: GLU quadric shapes (a sphere) for effects that want one.
// The presentation never creates it; only its tear-down is defined.
#pragma once

#include <GL/glu.h>

class CiLog;

class CiQuadraticsGL {
public:
    CiQuadraticsGL();
    ~CiQuadraticsGL();

    void create();
    // Draws a sphere of the given radius around the origin of the current transform.
    void drawSphere(float radius, int slices, int stacks);

    GLUquadric* m_pQuadric;
    CiLog* m_pLog;
    char m_tag[8];
};
