// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a planar mirror reflection of the scene.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiMirrorGL {
public:
    CiMirrorGL();
    ~CiMirrorGL();

    unsigned char* m_pBuffer;
    CiLog* m_pLog;
    char m_tag[8];
};
