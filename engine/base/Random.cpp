/*
 * Keeps one generator for the process, made on first use with seed 1, and derives every kind of
 * draw from its 64-bit output. Each draw moves the shared state on, so adding or dropping one
 * changes all that follow. Draws that reject values take as many steps as they need, not a fixed
 * number.
 */
#include "engine/base/Random.h"

#include <cmath>

namespace engine {
namespace {
// SplitMix64 seeding a xoshiro256** generator: small, fast and the same everywhere.
struct Xoshiro {
    uint64_t s[4]{};
    uint64_t seed = 0;
    void Seed(uint64_t v) {
        seed = v;
        uint64_t z = v;
        for (auto& w : s) {
            z += 0x9E3779B97F4A7C15ull;
            uint64_t x = z;
            x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
            x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
            w = x ^ (x >> 31);
        }
    }
    static uint64_t Rotl(uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
    uint64_t Next() {
        const uint64_t result = Rotl(s[1] * 5, 7) * 9;
        const uint64_t t = s[1] << 17;
        s[2] ^= s[0];
        s[3] ^= s[1];
        s[1] ^= s[2];
        s[0] ^= s[3];
        s[2] ^= t;
        s[3] = Rotl(s[3], 45);
        return result;
    }
};
Xoshiro& G() {
    static Xoshiro g = [] {
        Xoshiro x;
        x.Seed(1);
        return x;
    }();
    return g;
}
// A double in [0, 1).
double Unit() { return static_cast<double>(G().Next() >> 11) * (1.0 / 9007199254740992.0); }
}  // namespace

void Random::Seed(uint64_t seed) { G().Seed(seed); }
uint64_t Random::seed() { return G().seed; }
uint64_t Random::NextBits() { return G().Next(); }

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened to 64 bits first because max - min can overflow an int, as from INT_MIN to INT_MAX.
    const uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - static_cast<int64_t>(min));
    // Rejection sampling keeps every value equally likely.
    const uint64_t limit = UINT64_MAX - UINT64_MAX % span;
    uint64_t r;
    do r = G().Next();
    while (r >= limit);
    return static_cast<int>(static_cast<int64_t>(min) + static_cast<int64_t>(r % span));
}

// The top 24 bits give 0 to 16777215, so the division reaches both 0 and 1 exactly.
float Random::value() { return static_cast<float>(static_cast<double>(G().Next() >> 40) / 16777215.0); }

float Random::Range(float min, float max) { return min + (max - min) * value(); }

Vector3 Random::insideUnitSphere() {
    for (;;) {
        Vector3 p(static_cast<float>(Unit() * 2 - 1), static_cast<float>(Unit() * 2 - 1), static_cast<float>(Unit() * 2 - 1));
        // Points of the cube that fall outside the sphere are drawn again, which keeps the spread
        // even; about 52 in 100 pass (pi / 6), so the loop soon ends.
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vector2 Random::insideUnitCircle() {
    for (;;) {
        Vector2 p(static_cast<float>(Unit() * 2 - 1), static_cast<float>(Unit() * 2 - 1));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

}  // namespace engine
