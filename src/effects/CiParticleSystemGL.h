// SPDX-License-Identifier: MIT
// A pool of 512 particles prepared once at start-up (positions at the
// emitter, small random velocities, random life times, one colour) and the
// flare texture. Its random draws come before the generator is seeded with
// the time, so the pool is the same in every run. Nothing draws it.
#pragma once

#include "scene/CiSceneTypes.h"

class CiLog;
class CiTexManagerGL;

// Thirteen floats; nothing in this program reads a particle after create.
struct CiParticle {
    CiVector m_position;
    CiVector m_velocity;  // units per millisecond
    float m_size;         // 0.01 after create
    float m_age;          // 0 at spawn
    float m_lifetime;     // 0..2000 ms
    CiColour m_colour;
    float m_fade;         // 1.0 at spawn
};

class CiParticleSystemGL {
public:
    static const int PARTICLE_COUNT = 512;
    static const int FLARE_SLOT = 4608;

    CiParticleSystemGL();
    ~CiParticleSystemGL();

    void create();
    // Re-initialises particle i at the emitter unless m_noRespawn is set.
    void spawn(int i);

    CiParticle m_particles[PARTICLE_COUNT];
    CiColour m_particleColour;
    int m_noRespawn;
    int m_colourMode;  // 0: a random colour per particle; 1: m_particleColour
    CiVector m_emitter;
    CiTexManagerGL* m_pTexManager;
    CiLog* m_pLog;
    char m_tag[8];
};
