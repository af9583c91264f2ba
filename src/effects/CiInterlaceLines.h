// SPDX-License-Identifier: MIT
// Flickering horizontal scan lines over the window: one line every
// m_spacing pixels, each with a fresh random opacity every frame.
#pragma once

#include "scene/CiSceneTypes.h"

class CiLog;
class CiHelpGL;

class CiInterlaceLines {
public:
    CiInterlaceLines();
    ~CiInterlaceLines();

    void create();
    void render();

    int m_width;
    int m_height;
    int m_spacing;
    int m_alphaDivisor;
    CiColour m_colour;
    CiLog* m_pLog;
    CiHelpGL* m_pHelp;
    char m_tag[8];
};
