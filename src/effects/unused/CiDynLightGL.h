// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: moving coloured lights over the scene.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiDynLightGL {
public:
    CiDynLightGL();
    ~CiDynLightGL();

    CiLog* m_pLog;
    char m_tag[8];
};
