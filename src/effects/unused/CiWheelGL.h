// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a rotating wheel of textured spokes.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiWheelGL {
public:
    CiWheelGL();
    ~CiWheelGL();

    CiLog* m_pLog;
    char m_tag[8];
};
