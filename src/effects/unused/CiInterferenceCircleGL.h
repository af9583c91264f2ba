// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: two sets of interfering concentric circles.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiInterferenceCircleGL {
public:
    CiInterferenceCircleGL();
    ~CiInterferenceCircleGL();

    CiLog* m_pLog;
    char m_tag[8];
};
