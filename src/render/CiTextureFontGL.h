// SPDX-License-Identifier: MIT
// Prints lines of text in window pixels from the glyph sheet "font.jpg": the
// sheet is cut into 16 x 16 cells, one display list per cell, each glyph a
// 16-pixel square that advances the pen by 10 pixels. Used for the loading
// text and once per frame by the scene programs.
#pragma once

#include <GL/gl.h>

class CiLog;
class CiTexManagerGL;

class CiTextureFontGL {
public:
    static const int GLYPH_SHEET_SLOT = 4096;

    CiTextureFontGL();
    ~CiTextureFontGL();

    void init();
    // Draws text with its first glyph's lower left corner at window pixel
    // (x, y), origin at the lower left; set 0 or 1 picks the half of the sheet.
    void print(int x, int y, const char* text, int set);

    GLuint m_listBase;
    int m_width;
    int m_height;
    CiLog* m_pLog;
    CiTexManagerGL* m_pTexManager;
    char m_fileName[256];
    char m_tag[8];
};
