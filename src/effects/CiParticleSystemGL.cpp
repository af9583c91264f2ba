// SPDX-License-Identifier: MIT
#include "effects/CiParticleSystemGL.h"

#include "render/CiTexManagerGL.h"
#include "services/CiLog.h"
#include "services/CiRandom.h"

#include <cstring>

CiParticleSystemGL::CiParticleSystemGL()
    : m_noRespawn(0), m_colourMode(1), m_pTexManager(nullptr), m_pLog(nullptr)
{
    std::memset(m_particles, 0, sizeof(m_particles));
    m_particleColour = {1.0f, 0.5f, 0.25f};
    m_emitter = {0.0f, 0.0f, 0.0f};
    std::strcpy(m_tag, "PSGL:");
}

CiParticleSystemGL::~CiParticleSystemGL()
{
    ciLogLine(m_pLog, "%s deleting 'CiParticleSystemGL'", m_tag);
}

// Leaves size and colour alone, so a respawned particle keeps what create gave it. The order of
// the draws is part of the result: swapping two of them changes the whole pool.
void CiParticleSystemGL::spawn(int i)
{
    if (m_noRespawn != 0 || i < 0 || i >= PARTICLE_COUNT)
        return;
    CiParticle& p = m_particles[i];
    p.m_position = m_emitter;
    // A draw of 0.5 gives 0.00005 units per millisecond, which is 0.1 units over a life of 2000
    // ms.
    p.m_velocity.x = ciSignedRandom() * 0.0001f;
    p.m_velocity.y = ciSignedRandom() * 0.0001f;
    p.m_velocity.z = ciSignedRandom() * 0.0001f;
    p.m_age = 0.0f;
    p.m_lifetime = ciUnitRandom() * 2000.0f;
    p.m_fade = 1.0f;
}

void CiParticleSystemGL::create()
{
    ciLogLine(m_pLog, "%s creating 'CiParticleSystemGL'", m_tag);
    for (int i = 0; i < PARTICLE_COUNT; ++i) {
        spawn(i);
        m_particles[i].m_size = 0.01f;
    }
    // Colours are drawn after all spawns, so mode 0 leaves velocities and life times as they are
    // in mode 1 but makes 1536 more draws. Any other mode keeps the black set by the constructor.
    if (m_colourMode == 0) {
        for (int i = 0; i < PARTICLE_COUNT; ++i) {
            m_particles[i].m_colour.r = ciUnitRandom();
            m_particles[i].m_colour.g = ciUnitRandom();
            m_particles[i].m_colour.b = ciUnitRandom();
        }
    } else if (m_colourMode == 1) {
        for (int i = 0; i < PARTICLE_COUNT; ++i)
            m_particles[i].m_colour = m_particleColour;
    }
    // A picture that fails to load is reported by the texture manager itself.
    if (m_pTexManager)
        m_pTexManager->loadTexture("flare.jpg", FLARE_SLOT, TEX_LINEAR, 0);
}
