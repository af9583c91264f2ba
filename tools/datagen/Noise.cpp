// SPDX-License-Identifier: MIT
// Hash, value noise and fractal noise. The lattice values come from an
// integer hash, so a seed always gives the same field.
#include "Noise.h"

#include <cmath>

namespace {

unsigned hash3(int x, int y, unsigned seed)
{
    // Unsigned arithmetic wraps modulo 2^32, so negative coordinates and large products stay well
    // defined.
    unsigned h = static_cast<unsigned>(x) * 374761393u + static_cast<unsigned>(y) * 668265263u +
                 seed * 2246822519u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return h ^ (h >> 16);
}

float lattice(int x, int y, int period, unsigned seed)
{
    // % keeps the dividend's sign, hence the second wrap: x = -1 with period 4 gives -1, then 3.
    // The period must be positive.
    x = ((x % period) + period) % period;
    y = ((y % period) + period) % period;
    return (hash3(x, y, seed) & 0xFFFF) / 65535.0f;
}

// The slope is zero at t = 0 and 1, so neighbouring cells join without a crease.
float smooth(float t) { return t * t * (3 - 2 * t); }

} // namespace

float hashNoise(int x, int y, unsigned seed) { return (hash3(x, y, seed) & 0xFFFF) / 65535.0f; }

float valueNoise(float x, float y, int period, unsigned seed)
{
    // floor, unlike a plain cast, keeps the fractions in 0..1 for negative coordinates too.
    const int ix = int(std::floor(x)), iy = int(std::floor(y));
    const float fx = smooth(x - ix), fy = smooth(y - iy);
    const float a = lattice(ix, iy, period, seed), b = lattice(ix + 1, iy, period, seed);
    const float c = lattice(ix, iy + 1, period, seed), d = lattice(ix + 1, iy + 1, period, seed);
    return (a + (b - a) * fx) + ((c + (d - c) * fx) - (a + (b - a) * fx)) * fy;
}

float fractalNoise(float x, float y, int period, unsigned seed, int octaves)
{
    float sum = 0, amp = 0.5f, norm = 0;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * valueNoise(x, y, period, seed + o * 101);
        norm += amp;
        x *= 2;
        y *= 2;
        // Doubling the period with the coordinates makes each octave repeat over the same input
        // distance.
        period *= 2;
        amp *= 0.5f;
    }
    // Three octaves weigh 0.5 + 0.25 + 0.125 = 0.875; dividing by that restores 0..1. Needs at
    // least one octave.
    return sum / norm;
}
