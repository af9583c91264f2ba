// SPDX-License-Identifier: MIT
#include "effects/CiParticleSystemGL.h"
#include "services/CiRandom.h"
#include "support/TestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The classic generator's first draws from its initial state 1.
const int kFirstDraws[] = {41, 18467, 6334, 26500, 19169, 15724, 11478, 29358, 26962, 24464};

// Turns two successive draws into a signed value from -1 to 1, as one signed random number takes
// two draws. 41 and 18467 give -18426 / 32767 = -0.5623, so the first x velocity is about
// -0.0000562.
float signedFrom(int first, int second)
{
    return static_cast<float>(first - second) * (1.0f / 32767.0f);
}

} // namespace

TEST(ParticlePool, FirstParticleTakesTheFirstDrawsInOrder)
{
    CiParticleSystemGL particles;
    g_randomState = 1;
    particles.create();

    const CiParticle& p = particles.m_particles[0];
    EXPECT_FLOAT_EQ(p.m_velocity.x, signedFrom(kFirstDraws[0], kFirstDraws[1]) * 0.0001f);
    EXPECT_FLOAT_EQ(p.m_velocity.y, signedFrom(kFirstDraws[2], kFirstDraws[3]) * 0.0001f);
    EXPECT_FLOAT_EQ(p.m_velocity.z, signedFrom(kFirstDraws[4], kFirstDraws[5]) * 0.0001f);
    // The signed value is moved to 0 to 1 and scaled to at most 2000: 11478 and 29358 give
    // -0.5457, then 0.2272, then a lifetime of about 454.
    EXPECT_FLOAT_EQ(p.m_lifetime, (signedFrom(kFirstDraws[6], kFirstDraws[7]) + 1.0f) * 0.5f * 2000.0f);
    // The second particle starts with the ninth draw.
    EXPECT_FLOAT_EQ(particles.m_particles[1].m_velocity.x,
                    signedFrom(kFirstDraws[8], kFirstDraws[9]) * 0.0001f);
    // 512 particles of eight draws each; colour mode 1 draws nothing more.
    const uint32_t after = g_randomState;
    // Replaying the 4096 draws and comparing the end state catches a draw too many or too few
    // anywhere in create(), even one whose value is not stored.
    g_randomState = 1;
    for (int i = 0; i < 512 * 8; ++i)
        ciRandom();
    EXPECT_EQ(g_randomState, after);
}

TEST(ParticlePool, EveryParticleStartsAtTheEmitterWithTheFixedValues)
{
    CiParticleSystemGL particles;
    g_randomState = 1;
    particles.create();
    for (const CiParticle& p : particles.m_particles) {
        EXPECT_EQ(p.m_position.x, 0.0f);
        EXPECT_EQ(p.m_position.y, 0.0f);
        EXPECT_EQ(p.m_position.z, 0.0f);
        // The bounds are inclusive because a signed draw can reach exactly -1 or 1. For the same
        // reason a lifetime can be 0.
        for (float v : {p.m_velocity.x, p.m_velocity.y, p.m_velocity.z}) {
            EXPECT_LE(v, 0.0001f);
            EXPECT_GE(v, -0.0001f);
        }
        EXPECT_EQ(p.m_size, 0.01f);
        EXPECT_EQ(p.m_age, 0.0f);
        EXPECT_GE(p.m_lifetime, 0.0f);
        EXPECT_LE(p.m_lifetime, 2000.0f);
        EXPECT_EQ(p.m_colour.r, 1.0f);
        EXPECT_EQ(p.m_colour.g, 0.5f);
        EXPECT_EQ(p.m_colour.b, 0.25f);
        EXPECT_EQ(p.m_fade, 1.0f);
    }
}

TEST(ParticlePool, SameStartStateGivesTheSamePool)
{
    CiParticleSystemGL a, b;
    g_randomState = 1;
    a.create();
    ciRandom();  // anything drawn in between must not matter
    g_randomState = 1;
    b.create();
    // Comparing the raw bytes covers the whole pool, including particle fields that no other test
    // here looks at.
    EXPECT_EQ(std::memcmp(a.m_particles, b.m_particles, sizeof(a.m_particles)), 0);
}

TEST(ParticlePool, RandomColourModeDrawsColoursAfterAllSpawns)
{
    CiParticleSystemGL particles;
    // The mode has to be set before create(), which picks the colours while it fills the pool.
    particles.m_colourMode = 0;
    g_randomState = 1;
    particles.create();

    g_randomState = 1;
    // Skips the eight draws for each of the 512 spawns. Had the colours been drawn between spawns,
    // the values below would not line up.
    for (int i = 0; i < 512 * 8; ++i)
        ciRandom();
    // Two particles are enough to show that red, green and blue are drawn together for one
    // particle before the next.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(particles.m_particles[i].m_colour.r, ciUnitRandom());
        EXPECT_EQ(particles.m_particles[i].m_colour.g, ciUnitRandom());
        EXPECT_EQ(particles.m_particles[i].m_colour.b, ciUnitRandom());
    }
}

TEST(ParticlePool, SpawnIsSkippedWhenRespawningIsOffOrTheIndexIsOutside)
{
    CiParticleSystemGL particles;
    particles.m_emitter = {1.0f, 2.0f, 3.0f};
    // Refused spawns must leave the generator alone as well as the particle, or later random
    // values would shift.
    const uint32_t before = g_randomState;
    particles.m_noRespawn = 1;
    particles.spawn(0);
    EXPECT_EQ(particles.m_particles[0].m_position.x, 0.0f);
    particles.m_noRespawn = 0;
    // The first indices outside the pool at either end; valid ones run from 0 to 511.
    particles.spawn(-1);
    particles.spawn(512);
    EXPECT_EQ(g_randomState, before);

    // The same object accepts a valid index, which shows that the calls above were refused for
    // their own reasons.
    particles.spawn(7);
    EXPECT_EQ(particles.m_particles[7].m_position.x, 1.0f);
    EXPECT_EQ(particles.m_particles[7].m_position.z, 3.0f);
    EXPECT_NE(g_randomState, before);
}

TEST(ParticlePool, CreateLogsAndDestructorLogs)
{
    LogCapture capture;
    {
        // The inner block ends the object's life before the lines are read, so the deletion line
        // is among them.
        CiParticleSystemGL particles;
        particles.m_pLog = &capture.log;
        particles.create();  // no texture manager: the picture is not requested
    }
    EXPECT_EQ(capture.lines(), (std::vector<std::string>{"PSGL: creating 'CiParticleSystemGL'",
                                                         "PSGL: deleting 'CiParticleSystemGL'"}));
}
