// SPDX-License-Identifier: MIT
// The one object through which the demo reaches GL drawing: reports the GL
// implementation and its extensions, creates and owns the effect objects in
// a fixed table of 40 slots, draws a scene (frustum culling, the swing of "x"
// objects, the spin of scene 3, cel outlines in selected scenes) and holds
// one default light.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

class CiLog;
class CiObject;
class CiScene;
class CiTexManagerGL;

class CiHelpGL;
class CiQuadraticsGL;
class CiFrustumGL;
class CiCelShaderGL;
class CiMirrorGL;
class CiShadowGL;
class CiCameraGL;
class CiParticleSystemGL;
class CiLensFlareGL;
class CiAviGL;
class Ci3dFontGL;
class CiFogGL;
class CiDynLightGL;
class CiTvSnowGL;
class CiWheelGL;
class CiFaderGL;
class CiBlurGL;
class CiDesignLinesGL;
class CiScannerLinesGL;
class CiSkyBoxGL;
class CiSkyDomeGL;
class CiBezierSplineGL;
class CiBezierPatchGL;
class CiKefrenBarsGL;
class CiInterferenceCircleGL;
class CiUnderwaterCausticsGL;
class CiVolumetricLightGL;
class CiHideTrackGL;
class CiSplitScreenGL;
class CiBumpEmbossGL;
class CiUpScrollerGL;
class CiDiffusionGL;
class Ci2dOverlayGL;
class CiPlanesGL;
class CiTunnelGL;
class CiFlagGL;
class CiBitmapFontGL;
class CiPlasmaGL;
class CiRipplePicGL;
class CiInterlaceLines;

class CiRendererGL {
public:
    // Room for this many swinging ("x") objects per scene; further ones do not swing.
    static const int SWING_COUNT = 32;
    static const int SWING_PHASES = 1024;
    // Scene that spins about its objects' vertical axes and is never culled.
    static const int SPIN_SCENE = 3;

    CiRendererGL();
    ~CiRendererGL();

    void init();
    void drawScene(CiScene* pScene);
    // The two halves of drawScene: the objects as they stand, and one
    // frame's advance of the swings and the spin.
    void paintScene(CiScene* pScene);
    void advanceScene(const CiScene* pScene);
    void setTexGen(int mode);
    void disableTexGen();
    void applyLight(int light);
    void setDefaultLight();

    // Logs one line per extension name that a blank ends, then the count,
    // which it also returns. A last name without a blank after it is dropped.
    int logExtensions(const char* extensions);
    // True when the scene programs draw cel outlines around objects in this mode.
    static bool modeHasOutlines(int mode);

    // Set by the creator before init: seed the shared generator with
    // m_fixedSeed where the TV noise takes the calendar time (runs that give
    // the same frames).
    bool m_fixedSeedGiven;
    uint32_t m_fixedSeed;
    int m_width;
    int m_height;
    const char* m_glRenderer;
    const char* m_glVendor;
    const char* m_glVersion;
    char* m_extensions;
    int m_textureUnits;
    PFNGLMULTITEXCOORD2FARBPROC m_pMultiTexCoord2fARB;
    PFNGLACTIVETEXTUREARBPROC m_pActiveTextureARB;
    float m_spinAngle;
    int m_mode;
    float m_lightPosition[4];
    float m_lightAmbient[4];
    float m_lightDiffuse[4];
    float m_time;
    float m_frameDelta;
    float m_swingSpeed[SWING_COUNT];
    int m_swingPhase[SWING_COUNT];
    CiTexManagerGL* m_pTexManager;

    // Effect slots, in the order the destructor deletes them.
    CiHelpGL* m_pHelp;
    CiQuadraticsGL* m_pQuadratics;
    CiFrustumGL* m_pFrustum;
    CiCelShaderGL* m_pCelShader;
    CiMirrorGL* m_pMirror;
    CiShadowGL* m_pShadow;
    CiCameraGL* m_pCamera;
    CiParticleSystemGL* m_pParticles;
    CiLensFlareGL* m_pLensFlare;
    CiAviGL* m_pAvi;
    Ci3dFontGL* m_p3dFont;
    CiFogGL* m_pFog;
    CiDynLightGL* m_pDynLight;
    CiTvSnowGL* m_pTvSnow;
    CiWheelGL* m_pWheel;
    CiFaderGL* m_pFader;
    CiBlurGL* m_pBlur;
    CiDesignLinesGL* m_pDesignLines;
    CiScannerLinesGL* m_pScannerLines;
    CiSkyBoxGL* m_pSkyBox;
    CiSkyDomeGL* m_pSkyDome;
    CiBezierSplineGL* m_pBezierSpline;
    CiBezierPatchGL* m_pBezierPatch;
    CiKefrenBarsGL* m_pKefrenBars;
    CiInterferenceCircleGL* m_pInterferenceCircle;
    CiUnderwaterCausticsGL* m_pUnderwaterCaustics;
    CiVolumetricLightGL* m_pVolumetricLight;
    CiHideTrackGL* m_pHideTrack;
    CiSplitScreenGL* m_pSplitScreen;
    CiBumpEmbossGL* m_pBumpEmboss;
    CiUpScrollerGL* m_pUpScroller;
    CiDiffusionGL* m_pDiffusion;
    Ci2dOverlayGL* m_p2dOverlay;
    CiPlanesGL* m_pPlanes;
    CiTunnelGL* m_pTunnel;
    CiFlagGL* m_pFlag;
    CiBitmapFontGL* m_pBitmapFont;
    CiPlasmaGL* m_pPlasma;
    CiRipplePicGL* m_pRipplePic;
    CiInterlaceLines* m_pInterlaceLines;

    CiLog* m_pLog;
    char m_tag[8];

private:
    void createEffects();
    void applyMaterial(const CiScene* pScene, const CiObject* pObject);
};
