// SPDX-License-Identifier: MIT
// The one viewing camera: sets the projection for a field of view, follows
// the current camera of a scene by evaluating its key tracks against the
// music time, applies the look-at view, and can run a short positional shake.
#pragma once

#include "scene/CiSceneTypes.h"

class CiLog;
class CiScene;

class CiCameraGL {
public:
    static const int SHAKE_TABLE_SIZE = 1024;

    CiCameraGL();
    ~CiCameraGL();

    void create();
    void reset();
    void apply();
    void setPerspective(float fieldOfView);
    void followSceneCamera(CiScene* pScene, float timeMs);
    void updateShake();

    int m_width;
    int m_height;
    bool m_hold;
    CiVector m_eye;
    CiVector m_target;
    CiVector m_up;
    bool m_shakeActive;
    CiVector m_shakeOffset;
    int m_shakeMode;
    float m_shakeTable[SHAKE_TABLE_SIZE];
    float m_shakePhase;
    float m_shakeSpeed;
    float m_shakeAmplitude;
    float m_frameDelta;
    CiLog* m_pLog;
    char m_tag[8];
};
