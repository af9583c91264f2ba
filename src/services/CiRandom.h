// SPDX-License-Identifier: MIT
// The one process-wide pseudo-random generator. It behaves exactly like the
// classic C library rand/srand pair (state x 214013 + 2531011, 15-bit results),
// written here so that every sequence is the same on every machine.
#pragma once

#include <cstdint>

extern uint32_t g_randomState;

// Where the show seeds from the calendar it takes ciCalendarSeed(): the time
// in seconds.
uint32_t ciCalendarSeed();

void ciSeedRandom(uint32_t seed);
int ciRandom();              // 0..32767
float ciSignedRandom();      // (first draw - second draw) / 32767, in [-1, 1]
float ciUnitRandom();        // (signed + 1) x 0.5, in [0, 1]

// The same sequence on a private state: a frame's update hands a drawing the
// generator's state and moves the shared one past the draws the drawing will
// make from that copy (ciSkipRandom), so nothing is drawn while drawing.
int ciRandomFrom(uint32_t* pState);
float ciSignedRandomFrom(uint32_t* pState);
// Advances the shared generator as `count` calls of ciRandom would, in a
// handful of steps whatever the count.
void ciSkipRandom(uint32_t count);
