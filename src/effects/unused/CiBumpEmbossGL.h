// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: emboss bump mapping of textured surfaces.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiBumpEmbossGL {
public:
    CiBumpEmbossGL();
    ~CiBumpEmbossGL();

    CiLog* m_pLog;
    char m_tag[8];
};
