// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a waving textured flag.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiFlagGL {
public:
    CiFlagGL();
    ~CiFlagGL();

    CiLog* m_pLog;
    char m_tag[8];
};
