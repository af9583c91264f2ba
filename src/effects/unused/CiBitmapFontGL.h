// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: text from a 96-character bitmap font.
// The presentation never creates it; only its tear-down is defined.
#pragma once

#include <GL/gl.h>

class CiLog;

class CiBitmapFontGL {
public:
    CiBitmapFontGL();
    ~CiBitmapFontGL();

    GLuint m_listBase;
    CiLog* m_pLog;
    char m_tag[8];
};
