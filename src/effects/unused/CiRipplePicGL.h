// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a picture distorted by water ripples.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiRipplePicGL {
public:
    CiRipplePicGL();
    ~CiRipplePicGL();

    CiLog* m_pLog;
    char m_tag[8];
};
