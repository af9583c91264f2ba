// SPDX-License-Identifier: MIT
// Two independent full-window fade layers: fade-from starts opaque in its
// colour and clears (a scene emerging from black), fade-to starts clear and
// becomes opaque (the end of the show). Each stops by itself and resets its
// opacity for the next start.
#pragma once

#include "scene/CiSceneTypes.h"

class CiLog;
class CiHelpGL;

class CiFaderGL {
public:
    CiFaderGL();
    ~CiFaderGL();

    void create();
    // Draw the layer, then advance it by the helper's frame time.
    void renderFadeFrom();
    void renderFadeTo();
    // The two halves: the layer as it stands, and one frame's advance.
    void drawFadeFrom() const;
    void drawFadeTo() const;
    void advanceFadeFrom();
    void advanceFadeTo();

    bool m_fadeFromActive;
    bool m_fadeToActive;
    CiColour m_fadeFromColour;
    float m_fadeFromAlpha;
    CiColour m_fadeToColour;
    float m_fadeToAlpha;
    float m_fadeFromSpeed;  // opacity lost per millisecond
    float m_fadeToSpeed;    // opacity gained per millisecond
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    char m_tag[8];
};
