// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: depth fog over the scene.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiFogGL {
public:
    CiFogGL();
    ~CiFogGL();

    CiLog* m_pLog;
    char m_tag[8];
};
