// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: waving horizontal colour bars.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiKefrenBarsGL {
public:
    CiKefrenBarsGL();
    ~CiKefrenBarsGL();

    CiLog* m_pLog;
    char m_tag[8];
};
