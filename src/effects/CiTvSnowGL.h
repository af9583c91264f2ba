// SPDX-License-Identifier: MIT
// A semi-transparent layer of fresh grey noise over the whole window: a
// 256 x 256 texture refilled from the shared random generator every frame and
// stretched over the window. Its constructor seeds that generator with the
// calendar time, so everything drawn after it differs from run to run.
#pragma once

#include "scene/CiSceneTypes.h"

#include <cstdint>

class CiLog;
class CiHelpGL;
class CiTexManagerGL;

class CiTvSnowGL {
public:
    static const int SNOW_SLOT = 5888;
    static const int SNOW_SIZE = 256;
    static const int SNOW_BUFFER_BYTES = SNOW_SIZE * SNOW_SIZE * 3;

    CiTvSnowGL();
    ~CiTvSnowGL();

    void create();
    // step, then draw.
    void render();
    // The frame's update: keeps the shared generator's state for the drawing
    // and moves the generator past the 65536 values the drawing will take.
    void step();
    // Fills the buffer from the kept state, uploads it and draws the layer;
    // draws nothing from the shared generator.
    void draw();
    // Fills the buffer with the 65536 grey values that follow `state`.
    void fillNoise(uint32_t state);

    CiColour m_colour;
    float m_alpha;
    CiTexManagerGL* m_pTexManager;
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    unsigned char* m_pSnowBuffer;  // scratch of each drawing, not state
    uint32_t m_noiseState;         // generator state the frame's noise follows
    char m_tag[8];
};
