// SPDX-License-Identifier: MIT
// Sixty-four thin translucent horizontal bands that drift slowly across the
// finished frame, the lower half upwards and the upper half downwards,
// wrapping at the edges of the view plane. The scene programs recolour them.
#pragma once

class CiLog;
class CiHelpGL;

class CiDesignLinesGL {
public:
    static const int LINE_COUNT = 64;

    CiDesignLinesGL();
    ~CiDesignLinesGL();

    // Logs and draws the random bands.
    void create();
    // Draws every band, then drifts them by the helper's frame time.
    void render();
    // Draws every band where it stands.
    void draw() const;
    // Moves the bands by delta milliseconds; bands 0..31 rise, 32..63 sink.
    void drift(float delta);

    float m_lineColour[LINE_COUNT][4];
    float m_lineHeight[LINE_COUNT];
    float m_lineY[LINE_COUNT];      // lower edge, -0.5..0.5
    float m_lineSpeed[LINE_COUNT];  // per millisecond
    float m_alpha;
    int m_style;  // 0: flat bands; 1: bands fading towards both ends
    CiHelpGL* m_pHelp;
    CiLog* m_pLog;
    char m_tag[8];
};
