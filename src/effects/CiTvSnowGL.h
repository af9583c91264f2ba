// SPDX-License-Identifier: MIT
// A semi-transparent layer of fresh grey noise over the whole window: a
// 256 x 256 texture refilled from the shared random generator every frame and
// stretched over the window. Its constructor seeds that generator with the
// calendar time, so everything drawn after it differs from run to run.
#pragma once

#include "scene/CiSceneTypes.h"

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
    void render();
    // Refills the buffer with the next 65536 grey values; part of render.
    void fillNoise();

    CiColour m_colour;
    float m_alpha;
    CiTexManagerGL* m_pTexManager;
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    unsigned char* m_pSnowBuffer;
    char m_tag[8];
};
