// SPDX-License-Identifier: MIT
// One switch: while it is on, the frame render draws the scene into the GL
// helper's square texture viewport.
#pragma once

class CiLog;
class CiHelpGL;

class CiBlurGL {
public:
    CiBlurGL();
    ~CiBlurGL();

    void create();

    bool m_active;
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    char m_tag[8];
};
