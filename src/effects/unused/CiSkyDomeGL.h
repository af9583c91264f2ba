// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a textured sky hemisphere around the view.
// The presentation never creates it; only its tear-down is defined.
#pragma once

#include <GL/gl.h>

class CiLog;

class CiSkyDomeGL {
public:
    CiSkyDomeGL();
    ~CiSkyDomeGL();

    GLuint m_displayList;
    unsigned char* m_pBuffer;
    CiLog* m_pLog;
    char m_tag[8];
};
