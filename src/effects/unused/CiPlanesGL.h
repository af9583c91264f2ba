// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: textured planes moving through the view.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiPlanesGL {
public:
    CiPlanesGL();
    ~CiPlanesGL();

    CiLog* m_pLog;
    char m_tag[8];
};
