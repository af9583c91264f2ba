// SPDX-License-Identifier: MIT
// Kept for the renderer's effect slot: a video file played onto a texture.
// The presentation never creates it; only its tear-down is defined.
#pragma once

class CiLog;

class CiAviGL {
public:
    CiAviGL();
    ~CiAviGL();

    void closeVideo();

    bool m_open;
    char m_fileName[256];
    CiLog* m_pLog;
    char m_tag[8];
};
