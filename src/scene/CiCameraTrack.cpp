// SPDX-License-Identifier: MIT
#include "scene/CiCameraTrack.h"

CiCameraTrack::CiCameraTrack()
    : m_current(0),
      m_restart(true),
      m_framesPerSecond(30.0f),
      m_keyCount(0),
      m_startTime(0),
      m_pKeys(nullptr),
      m_position{0.0f, 0.0f, 0.0f}
{
}

CiCameraTrack::~CiCameraTrack()
{
    delete[] m_pKeys;
    m_pKeys = nullptr;
}

bool CiCameraTrack::evaluate(float timeMs)
{
    if (m_restart) {
        m_startTime = static_cast<int>(timeMs);
        m_current = 0;
        m_restart = false;
    }
    if (m_keyCount <= 0 || !m_pKeys)
        return false;

    // A single key has no segment to follow: the track holds that key.
    if (m_keyCount == 1) {
        m_current = 0;
        m_position.x = m_pKeys[0].x;
        m_position.y = m_pKeys[0].y;
        m_position.z = m_pKeys[0].z;
        return false;
    }
    // Only this function moves m_current, but the key count may have been
    // replaced since; never read past the array.
    if (m_current < 0 || m_current > m_keyCount - 2)
        m_current = 0;

    const CiCameraKey& a = m_pKeys[m_current];
    const CiCameraKey& b = m_pKeys[m_current + 1];
    const float seconds = static_cast<float>((timeMs - static_cast<float>(m_startTime)) * 0.001);
    const float timeA = static_cast<float>(a.frame) / m_framesPerSecond;
    const float timeB = static_cast<float>(b.frame) / m_framesPerSecond;

    if (timeB == timeA) {
        // Two keys on the same frame: a jump, not a segment. Take the later key.
        m_position.x = b.x;
        m_position.y = b.y;
        m_position.z = b.z;
    } else {
        // Not clamped: before A and past B the position runs on along the line.
        const float f = (seconds - timeA) / (timeB - timeA);
        m_position.x = a.x + (b.x - a.x) * f;
        m_position.y = a.y + (b.y - a.y) * f;
        m_position.z = a.z + (b.z - a.z) * f;
    }

    // One key per evaluation at most: a long frame catches up over the next ones.
    if (seconds > timeB)
        ++m_current;
    if (m_current > m_keyCount - 2) {
        m_current = 0;
        m_restart = true;
        return true;
    }
    return false;
}
