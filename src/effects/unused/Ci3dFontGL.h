// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: text as extruded 3D glyphs from a font.
// The presentation never creates it; only its tear-down is defined.
#pragma once

#include <GL/gl.h>

class CiLog;

class Ci3dFontGL {
public:
    Ci3dFontGL();
    ~Ci3dFontGL();

    char m_fontName[256];
    GLuint m_listBase;
    CiLog* m_pLog;
    char m_tag[8];
};
