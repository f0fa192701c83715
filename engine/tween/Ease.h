#pragma once
// Easing functions: map the linear progress of a tween (0..1) to the fraction of the way travelled.
// Every one is 0 at 0 and exactly 1 at 1, so a finished tween lands exactly on its end value.
namespace engine {

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InBack,
    OutBack,
    InOutBack,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
};

// Progress outside 0..1 is clamped first. Back and elastic overshoot (values outside 0..1 in between).
float EaseValue(Ease ease, float t);

}  // namespace engine
