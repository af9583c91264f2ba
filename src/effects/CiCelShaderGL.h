// SPDX-License-Identifier: MIT
// Draws a scene in a cartoon style: each object filled with its material
// colour times a three-band grey ramp (a 32-texel 1D texture), then a thick
// black outline from its back faces. The band coordinate is computed per
// vertex on the processor from the view-space normal; lighting stays off.
// The renderer also borrows the outline pass for single objects.
#pragma once

#include "scene/CiSceneTypes.h"

#include <GL/gl.h>

class CiLog;
class CiFrustumGL;
class CiObject;
class CiScene;
class CiTexManagerGL;

class CiCelShaderGL {
public:
    static const int RAMP_SIZE = 32;
    static const int RAMP_SLOT = 4352;
    // The scene whose cel-shaded picture carries no outlines.
    static const int SCENE_WITHOUT_OUTLINES = 8;

    CiCelShaderGL();
    ~CiCelShaderGL();

    void create();
    // Fill pass for every visible object, then the outline pass unless the
    // current scene is the one drawn without outlines.
    void draw(CiScene* pScene);
    // The outline of one object in the caller's transform.
    void drawOutline(CiObject* pObject);

    // Ramp coordinate of a vertex: a quarter of the sum of the six components
    // of the view-space normal and the light direction, never below 0. (A sum,
    // not a dot product: it is what gives the pictures their look.)
    static float bandCoordinate(const CiVector& viewNormal, const CiVector& light);

    bool m_outline;
    bool m_smoothLines;
    CiColour m_outlineColour;
    float m_lineWidth;
    CiVector m_lightDirection;
    float m_shadeRamp[RAMP_SIZE];
    float m_shadeTexels[RAMP_SIZE][3];
    int m_sceneIndex;
    CiTexManagerGL* m_pTexManager;
    CiFrustumGL* m_pFrustum;
    CiLog* m_pLog;
    char m_tag[8];

private:
    void applyLineSmoothing();
    bool isVisible(const CiObject* pObject);
    void fillObject(const CiScene* pScene, const CiObject* pObject);
};
