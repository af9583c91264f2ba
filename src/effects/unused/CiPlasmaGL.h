// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: an animated colour plasma.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiPlasmaGL {
public:
    CiPlasmaGL();
    ~CiPlasmaGL();

    CiLog* m_pLog;
    char m_tag[8];
};
