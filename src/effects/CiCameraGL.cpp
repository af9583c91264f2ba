// SPDX-License-Identifier: MIT
#include "effects/CiCameraGL.h"

#include "scene/CiCamera.h"
#include "scene/CiScene.h"
#include "services/CiLog.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {
// Sign written into x, y, z for each shake mode; 0 leaves the component alone.
const signed char kShakeSigns[26][3] = {
    {1, 0, 0},   {-1, 0, 0},  {0, -1, 0},  {0, 1, 0},   {0, 0, 1},    {0, 0, -1},  {1, -1, 0},
    {1, 1, 0},   {1, 0, 1},   {1, 0, -1},  {-1, -1, 0}, {-1, 1, 0},   {-1, 0, 1},  {-1, 0, -1},
    {0, -1, 1},  {0, -1, -1}, {0, 1, 1},   {0, 1, -1},  {1, -1, 1},   {1, -1, -1}, {1, 1, 1},
    {1, 1, -1},  {-1, -1, 1}, {-1, -1, -1}, {-1, 1, 1}, {-1, 1, -1},
};
}

// Eye, target and up all start at zero, which describes no usable view. m_up has to be set before
// apply(), as reset() does; followSceneCamera() fills in only the eye and the target.
CiCameraGL::CiCameraGL()
    : m_width(640),
      m_height(480),
      m_hold(false),
      m_eye{0.0f, 0.0f, 0.0f},
      m_target{0.0f, 0.0f, 0.0f},
      m_up{0.0f, 0.0f, 0.0f},
      m_shakeActive(false),
      m_shakeOffset{0.0f, 0.0f, 0.0f},
      m_shakeMode(2),
      m_shakePhase(0.0f),
      m_shakeSpeed(2.0f),
      m_shakeAmplitude(0.05f),
      m_frameDelta(0.0f),
      m_pLog(nullptr)
{
    std::memset(m_shakeTable, 0, sizeof(m_shakeTable));
    std::snprintf(m_tag, sizeof(m_tag), "%s", "CMGL:");
}

CiCameraGL::~CiCameraGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiCameraGL'", m_tag);
}

void CiCameraGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiCameraGL'", m_tag);
    // A big hump, then a small echo of the same shape.
    const double k = 2.0 * M_PI / 1024.0;
    // i * k runs from 0 to just under pi, so shape climbs from 0 to sin(1), about 0.84, at i = 256
    // and falls back. The hump therefore peaks near 2.52 and the echo near 0.42.
    for (int i = 0; i < 512; ++i) {
        const double shape = std::sin(std::sin(i * k));
        m_shakeTable[i] = static_cast<float>(3.0 * shape);
        m_shakeTable[512 + i] = static_cast<float>(0.5 * shape);
    }
}

void CiCameraGL::reset()
{
    m_eye = CiVector{0.0f, 0.0f, 0.0f};
    m_target = CiVector{0.0f, 0.0f, -1.0f};
    m_up = CiVector{0.0f, 1.0f, 0.0f};
    apply();
}

// gluLookAt multiplies onto the current model-view matrix instead of replacing it. The matrix
// should be identity beforehand, as setPerspective() leaves it, or successive views pile up.
void CiCameraGL::apply()
{
    glMatrixMode(GL_MODELVIEW);
    gluLookAt(m_eye.x, m_eye.y, m_eye.z, m_target.x, m_target.y, m_target.z, m_up.x, m_up.y, m_up.z);
}

void CiCameraGL::setPerspective(float fieldOfView)
{
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The casts keep the fraction: 640 by 480 gives 1.33, where integer division would give 1. The
    // height must not be zero.
    gluPerspective(fieldOfView, static_cast<double>(m_width) / static_cast<double>(m_height), 0.01, 1000.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void CiCameraGL::followSceneCamera(CiScene* pScene, float timeMs)
{
    // Without a usable current camera the eye and target keep their previous values.
    if (!pScene || !pScene->m_pCameras || pScene->m_currentCamera < 0 ||
        pScene->m_currentCamera >= pScene->m_cameraCount)
        return;
    CiCamera& camera = pScene->m_pCameras[pScene->m_currentCamera];
    // Eye and target are chosen separately, so a moving eye can look at a fixed point and the
    // reverse. evaluate() leaves its result in the track itself, which is why the scene's camera
    // is taken by non-const reference.
    if (camera.m_positionTrack.m_keyCount > 0) {
        camera.m_positionTrack.evaluate(timeMs);
        m_eye = camera.m_positionTrack.m_position;
    } else {
        m_eye = camera.m_fixedEye;
    }
    if (camera.m_targetTrack.m_keyCount > 0) {
        camera.m_targetTrack.evaluate(timeMs);
        m_target = camera.m_targetTrack.m_position;
    } else {
        m_target = camera.m_fixedTarget;
    }
}

// Call once per frame, since each call moves the phase on. The offset comes from the phase before
// that step.
void CiCameraGL::updateShake()
{
    if (!m_shakeActive)
        return;
    // The clamp is needed at the top because a phase of exactly 1024 passes the end test below,
    // and at the bottom because a negative speed could take the phase under 0.
    int index = static_cast<int>(m_shakePhase);
    if (index > SHAKE_TABLE_SIZE - 1)
        index = SHAKE_TABLE_SIZE - 1;
    if (index < 0)
        index = 0;
    const float v = m_shakeAmplitude * m_shakeTable[index];
    if (m_shakeMode >= 0 && m_shakeMode <= 25) {
        const signed char* sign = kShakeSigns[m_shakeMode];
        // A component whose sign is 0 keeps what it held before. The default mode 2 writes only y:
        // at index 256 with amplitude 0.05 it becomes about -0.126.
        if (sign[0] != 0)
            m_shakeOffset.x = sign[0] > 0 ? v : -v;
        if (sign[1] != 0)
            m_shakeOffset.y = sign[1] > 0 ? v : -v;
        if (sign[2] != 0)
            m_shakeOffset.z = sign[2] > 0 ? v : -v;
    }
    // At the default speed 2 a frame delta of 16 advances 32 entries. The phase is exactly 1024
    // after 32 calls, so the 33rd call ends the shake.
    m_shakePhase += m_shakeSpeed * m_frameDelta;
    if (m_shakePhase > 1024.0f) {
        // Rewinds the phase for the next start and clears all three components, whichever the mode
        // wrote.
        m_shakeActive = false;
        m_shakePhase = 0.0f;
        m_shakeOffset = CiVector{0.0f, 0.0f, 0.0f};
    }
}
