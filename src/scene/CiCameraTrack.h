// SPDX-License-Identifier: MIT
// A key track of a scene camera (eye or target), evaluated against music time.
#pragma once

#include "scene/CiSceneTypes.h"

struct CiCameraKey {
    int frame;
    float x, y, z;
};

class CiCameraTrack {
public:
    CiCameraTrack();
    ~CiCameraTrack();

    // Computes m_position for music time timeMs; true when the track has just
    // run past its last key and restarts at the next evaluation.
    bool evaluate(float timeMs);

    int m_current;
    bool m_restart;
    float m_framesPerSecond;
    int m_keyCount;
    int m_startTime;
    CiCameraKey* m_pKeys;
    CiVector m_position;
};
