// SPDX-License-Identifier: MIT
// A scene camera: fixed eye and target, plus key tracks for both.
#pragma once

#include "scene/CiCameraTrack.h"
#include "scene/CiSceneTypes.h"

class CiCamera {
public:
    CiCamera();
    ~CiCamera();

    char m_name[256];
    char m_targetName[256];
    CiVector m_fixedEye;
    CiVector m_fixedTarget;
    float m_fieldOfView;
    bool m_hasKeys;
    int m_keyCount;
    CiPathKey* m_pKeys;
    CiCameraTrack m_positionTrack;
    CiCameraTrack m_targetTrack;
};
