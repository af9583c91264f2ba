// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a textured sky cube around the view.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiSkyBoxGL {
public:
    CiSkyBoxGL();
    ~CiSkyBoxGL();

    CiLog* m_pLog;
    char m_tag[8];
};
