// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a lens flare drawn towards a light source.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiLensFlareGL {
public:
    CiLensFlareGL();
    ~CiLensFlareGL();

    CiLog* m_pLog;
    char m_tag[8];
};
