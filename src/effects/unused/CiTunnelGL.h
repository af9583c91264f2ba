// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a textured tunnel flight.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiTunnelGL {
public:
    CiTunnelGL();
    ~CiTunnelGL();

    CiLog* m_pLog;
    char m_tag[8];
};
