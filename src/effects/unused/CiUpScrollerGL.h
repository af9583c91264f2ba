// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: text scrolling up the window.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiUpScrollerGL {
public:
    CiUpScrollerGL();
    ~CiUpScrollerGL();

    CiLog* m_pLog;
    char m_tag[8];
};
