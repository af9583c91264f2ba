// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: animated underwater caustic light patterns.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiUnderwaterCausticsGL {
public:
    CiUnderwaterCausticsGL();
    ~CiUnderwaterCausticsGL();

    CiLog* m_pLog;
    char m_tag[8];
};
