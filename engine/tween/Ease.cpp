/*
 * Turns linear progress into eased progress with one closed formula per easing and no stored
 * state. Both ends are answered before the switch, so the formulas see only values strictly
 * between 0 and 1. The Out forms mirror their In forms as 1 - In(1 - t), and the InOut forms join
 * two half-height pieces at the middle.
 */
#include "engine/tween/Ease.h"

#include <cmath>

namespace engine {
namespace {
constexpr float kPi = 3.14159265358979f;
// How far the back easings pull past their ends (about 10% overshoot).
constexpr float kBack = 1.70158f;

float OutBounce(float t) {
    // Four parabolic hops, each lower than the one before, meeting exactly at 1.
    constexpr float n = 7.5625f, d = 2.75f;
    // Each later branch shifts t to the middle of its hop and adds the lowest height there: 0.75,
    // 0.9375, then 0.984375. At t = 1/2.75 both neighbouring branches give 1, so there is no jump.
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
}  // namespace

float EaseValue(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also catches NaN
    // Needed for an exact end: the OutElastic formula would give about 1.0005 at 1.
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear: return t;
        case Ease::InQuad: return t * t;
        case Ease::OutQuad: return 1.0f - (1.0f - t) * (1.0f - t);
        // Both halves give 0.5 at t = 0.5, so they join without a step.
        case Ease::InOutQuad: return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::InCubic: return t * t * t;
        case Ease::OutCubic: {
            const float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.0f * t * t * t;
            const float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::InSine: return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::OutSine: return std::sin(t * kPi * 0.5f);
        case Ease::InOutSine: return 0.5f * (1.0f - std::cos(t * kPi));
        // Negative until t reaches kBack / (kBack + 1), about 0.63, which makes the pull
        // backwards.
        case Ease::InBack: return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::OutBack: {
            const float u = t - 1.0f;
            return 1.0f + u * u * ((kBack + 1.0f) * u + kBack);
        }
        case Ease::InOutBack: {
            // Halving the height would also halve the overshoot; raising the factor to about 2.595
            // brings it back to roughly 10%.
            const float s = kBack * 1.525f;
            if (t < 0.5f) {
                const float u = 2.0f * t;
                return 0.5f * u * u * ((s + 1.0f) * u - s);
            }
            const float u = 2.0f * t - 2.0f;
            return 0.5f * (u * u * ((s + 1.0f) * u + s) + 2.0f);
        }
        case Ease::InBounce: return 1.0f - OutBounce(1.0f - t);
        case Ease::OutBounce: return OutBounce(t);
        case Ease::InOutBounce:
            // At t = 0.25 the first half takes OutBounce(0.5) = 0.765625 and returns 0.5 * (1 -
            // 0.765625), about 0.117.
            return t < 0.5f ? 0.5f * (1.0f - OutBounce(1.0f - 2.0f * t)) : 0.5f * (1.0f + OutBounce(2.0f * t - 1.0f));
        case Ease::InElastic: {
            // A sine wave of period 0.3 growing from nothing to the end.
            const float p = 0.3f;
            return -std::pow(2.0f, 10.0f * (t - 1.0f)) * std::sin((t - 1.0f - p / 4.0f) * 2.0f * kPi / p);
        }
        case Ease::OutElastic: {
            const float p = 0.3f;
            // A sine that fades around 1: about 1.35 at t = 0.15 and 0.875 at t = 0.3.
            return std::pow(2.0f, -10.0f * t) * std::sin((t - p / 4.0f) * 2.0f * kPi / p) + 1.0f;
        }
    }
    // Reached only by a value outside the enumerators, which then acts as Linear.
    return t;
}

}  // namespace engine
