// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a soft diffusion glow over the picture.
// The presentation never creates it; only its tear-down is defined.
#pragma once

#include <GL/gl.h>

class CiLog;

class CiDiffusionGL {
public:
    CiDiffusionGL();
    ~CiDiffusionGL();

    GLuint m_displayList;
    unsigned char* m_pBuffer;
    CiLog* m_pLog;
    char m_tag[8];
};
