// SPDX-License-Identifier: MIT
#include "effects/unused/CiQuadraticsGL.h"

#include "services/CiLog.h"

#include <cstdio>

CiQuadraticsGL::CiQuadraticsGL()
    : m_pLog(nullptr)
{
    m_pQuadric = nullptr;
    std::snprintf(m_tag, sizeof(m_tag), "%s", "QDGL:");
}

CiQuadraticsGL::~CiQuadraticsGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiQuadraticsGL'", m_tag);
    // Still null if create never ran or GLU could not allocate a quadric.
    if (m_pQuadric) {
        gluDeleteQuadric(m_pQuadric);
        m_pQuadric = nullptr;
    }
}

// Call once, before drawSphere; the destructor frees the one quadric held.
void CiQuadraticsGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiQuadraticsGL'", m_tag);
    m_pQuadric = gluNewQuadric();
}

// Draws around the origin of the current modelview matrix, so position the sphere there first.
void CiQuadraticsGL::drawSphere(float radius, int slices, int stacks)
{
    if (!m_pQuadric)
        return;
    gluSphere(m_pQuadric, static_cast<double>(radius), slices, stacks);
}
