// SPDX-License-Identifier: MIT
#include "services/CiRandom.h"

#include <ctime>

uint32_t g_randomState = 1;

uint32_t ciCalendarSeed()
{
    return static_cast<uint32_t>(std::time(nullptr));
}

void ciSeedRandom(uint32_t seed)
{
    g_randomState = seed;
}

int ciRandom()
{
    g_randomState = g_randomState * 214013u + 2531011u;
    return static_cast<int>((g_randomState >> 16) & 32767u);
}

float ciSignedRandom()
{
    // Both draws happen in this order, before the subtraction.
    const int first = ciRandom();
    const int second = ciRandom();
    const float scale = 1.0f / 32767.0f;
    return static_cast<float>(first - second) * scale;
}

float ciUnitRandom()
{
    return (ciSignedRandom() + 1.0f) * 0.5f;
}
