// SPDX-License-Identifier: MIT
// Composites an overlay picture over the frame through its mask: the mask
// (slot 8448 + n) multiplies the frame, then the picture (slot 8192 + n) is
// added. Four placements: the whole window, the view plane shifted, the view
// plane grown, and the unit square of the caller's transform.
#pragma once

class CiLog;
class CiHelpGL;
class CiTexManagerGL;
class CiBezierPatchGL;

class Ci2dOverlayGL {
public:
    static const int PICTURE_SLOT_BASE = 8192;
    static const int MASK_SLOT_BASE = 8448;

    Ci2dOverlayGL();
    ~Ci2dOverlayGL();

    void create();
    void drawFullScreen(int n);
    void drawShifted(int n, float dx, float dy);
    void drawGrown(int n, float dx, float dy);
    void drawInPlace(int n);

    CiLog* m_pLog;
    CiHelpGL* m_pHelp;
    // Handed over by the renderer with the helper; the overlay itself reaches
    // its textures through the helper and draws no patch.
    CiTexManagerGL* m_pTexManager;
    CiBezierPatchGL* m_pBezierPatch;
    char m_tag[8];

private:
    enum Placement { FULL_SCREEN, SHIFTED, GROWN, IN_PLACE };
    void draw(int n, Placement placement, float dx, float dy);
    void drawQuad(Placement placement, float dx, float dy);
};
