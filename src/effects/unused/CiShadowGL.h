// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: stencil shadow volumes of the scene's shadow casters.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiShadowGL {
public:
    CiShadowGL();
    ~CiShadowGL();

    CiLog* m_pLog;
    char m_tag[8];
};
