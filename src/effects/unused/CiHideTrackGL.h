// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a path along which objects are hidden and shown.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiHideTrackGL {
public:
    CiHideTrackGL();
    ~CiHideTrackGL();

    unsigned char* m_pBuffer;
    CiLog* m_pLog;
    char m_tag[8];
};
