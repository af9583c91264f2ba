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

int ciRandomFrom(uint32_t* pState)
{
    *pState = *pState * 214013u + 2531011u;
    return static_cast<int>((*pState >> 16) & 32767u);
}

float ciSignedRandomFrom(uint32_t* pState)
{
    // Both draws happen in this order, before the subtraction.
    const int first = ciRandomFrom(pState);
    const int second = ciRandomFrom(pState);
    const float scale = 1.0f / 32767.0f;
    return static_cast<float>(first - second) * scale;
}

int ciRandom()
{
    return ciRandomFrom(&g_randomState);
}

float ciSignedRandom()
{
    return ciSignedRandomFrom(&g_randomState);
}

float ciUnitRandom()
{
    return (ciSignedRandom() + 1.0f) * 0.5f;
}

void ciSkipRandom(uint32_t count)
{
    // x -> a x + c applied 2^k times is again x -> A x + C; compose the
    // powers of two that make up count (all modulo 2^32).
    uint32_t mul = 214013u;
    uint32_t add = 2531011u;
    uint32_t totalMul = 1u;
    uint32_t totalAdd = 0u;
    for (; count > 0; count >>= 1) {
        if (count & 1u) {
            totalMul *= mul;
            totalAdd = totalAdd * mul + add;
        }
        add = (mul + 1u) * add;
        mul *= mul;
    }
    g_randomState = g_randomState * totalMul + totalAdd;
}
