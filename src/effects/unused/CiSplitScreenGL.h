// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: several views side by side in one window.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiSplitScreenGL {
public:
    CiSplitScreenGL();
    ~CiSplitScreenGL();

    CiLog* m_pLog;
    char m_tag[8];
};
