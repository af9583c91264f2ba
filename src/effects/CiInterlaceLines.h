// SPDX-License-Identifier: MIT
// Flickering horizontal scan lines over the window: one line every
// m_spacing pixels, each with a fresh random opacity every frame.
#pragma once

#include "scene/CiSceneTypes.h"

#include <cstdint>

class CiLog;
class CiHelpGL;

class CiInterlaceLines {
public:
    CiInterlaceLines();
    ~CiInterlaceLines();

    void create();
    // step, then draw.
    void render();
    // The frame's update: keeps the shared generator's state for the drawing
    // and moves the generator past the opacities the drawing will take.
    void step();
    // Draws the lines, their opacities following the kept state.
    void draw() const;
    int lineCount() const;

    int m_width;
    int m_height;
    int m_spacing;
    int m_alphaDivisor;
    CiColour m_colour;
    CiLog* m_pLog;
    CiHelpGL* m_pHelp;
    uint32_t m_randomState;  // generator state the frame's opacities follow
    char m_tag[8];
};
