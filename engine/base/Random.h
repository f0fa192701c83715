#pragma once
// The one random engine of the process: seeded once (by --seed, or afresh by the windowed game), every
// draw taken from it so that a headless run with a seed repeats bit for bit.
#include <cstdint>

#include "engine/base/MathEx.h"

namespace engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t seed();
    // Whole numbers from min (inclusive) to max (exclusive); min when max <= min.
    static int Range(int min, int max);
    // A float from min to max, both inclusive.
    static float Range(float min, float max);
    // A float in [0, 1].
    static float value();
    // A point inside (or on) the unit sphere, uniformly distributed.
    static Vector3 insideUnitSphere();
    static Vector2 insideUnitCircle();
    static uint64_t NextBits();
};

}  // namespace engine
