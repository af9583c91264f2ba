// SPDX-License-Identifier: MIT
// A slowly pulsing light intensity (one sin(sin) period every 4096 ms of
// frame time) and the two pictures of a light shaft. The frame update
// advances the pulse every frame; nothing draws the shaft in this program.
#pragma once

class CiLog;
class CiHelpGL;
class CiQuadraticsGL;
class CiTexManagerGL;

class CiVolumetricLightGL {
public:
    static const int TABLE_SIZE = 1024;

    CiVolumetricLightGL();
    ~CiVolumetricLightGL();

    void create();
    // Advances the pulse by the helper's frame time.
    void update();

    int m_textureSlot;
    int m_maskSlot;
    float m_intensity;
    bool m_active;
    float m_intensityTable[TABLE_SIZE];
    float m_phase;       // 0..1024
    float m_phaseSpeed;  // table steps per millisecond
    CiTexManagerGL* m_pTexManager;
    CiQuadraticsGL* m_pQuadrics;
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    char m_tag[8];
};
