// SPDX-License-Identifier: MIT
#include "scene/CiCamera.h"

CiCamera::CiCamera()
    : m_fixedEye{0.0f, 0.0f, 0.0f}, m_fixedTarget{0.0f, 0.0f, 0.0f}, m_fieldOfView(45.0f), m_hasKeys(false),
      m_keyCount(0), m_pKeys(nullptr)
{
    ciCopyName(m_name, "Nameless Camera");
    ciCopyName(m_targetName, "Nameless Target");
}

// The two tracks free their own key arrays.
CiCamera::~CiCamera()
{
    delete[] m_pKeys;
    m_pKeys = nullptr;
}
