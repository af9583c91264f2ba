// SPDX-License-Identifier: MIT
// Drawing toolbox shared by the scene programs and the screen-space effects:
// full-window quads in pixels, percent rectangles with scrolling texture
// coordinates, quads on the 3D view plane, a unit quad, letterbox bars, binding
// by texture slot, a pixel orthographic projection and a 256 x 256 render
// target. Also carries the frame time and the swing table of the renderer.
#pragma once

#include <GL/gl.h>

class CiLog;
class CiTexManagerGL;

class CiHelpGL {
public:
    static const int SWING_TABLE_SIZE = 1024;
    static const int RENDER_TARGET_SLOT = 5632;

    CiHelpGL();
    ~CiHelpGL();

    void create();

    void beginOrtho();
    void endOrtho();
    void setTextureViewport();
    void createRenderTexture(int slot, int size, int components, GLenum format);
    void bindTexture(int slot);
    // The texture name bindTexture binds for a slot; 0 (no picture, an
    // untextured quad) for an empty or unknown slot.
    GLuint slotTexture(int slot) const;

    void drawScreenQuad();
    void drawScreenRect();
    void drawPercentRect(int x1, int y1, int x2, int y2, float s, float t);
    void drawViewQuad(float x, float y);
    // The state a view-plane quad moved by (x, y) is drawn in: texturing on,
    // the model-view matrix at the plane. For callers that keep a quad's
    // state but leave out a quad that would change nothing.
    void placeViewQuad(float x, float y);
    void drawGrownViewQuad(float dx, float dy);
    void drawUnitQuad();
    void drawLetterbox();

    int m_width;
    int m_height;
    float m_pixelsPerPercentX;
    float m_pixelsPerPercentY;
    float m_swingTable[SWING_TABLE_SIZE];
    float m_frameDelta;
    int m_renderTextureSize;
    CiTexManagerGL* m_pTexManager;
    CiLog* m_pLog;
    char m_tag[8];
};
