// SPDX-License-Identifier: MIT
// Deterministic noise for the generated pictures and scenes: a per-pixel hash
// (film grain), smooth value noise and its fractal sum (wood, stone, hills).
// Cairo draws shapes, gradients and text but has nothing like these, so they
// stay here. Pure functions of their arguments: the same numbers every run.
#pragma once

// A hash of an integer lattice point, spread over 0..1.
float hashNoise(int x, int y, unsigned seed);

// Smooth value noise in [0, 1], tiling with the given period in both axes.
float valueNoise(float x, float y, int period, unsigned seed);

// Sum of octaves of valueNoise, still tiling.
float fractalNoise(float x, float y, int period, unsigned seed, int octaves);
