#pragma once
// The arm-cannon hero on the home screen: idle, and every 5 or 6 seconds a 4-second flight.
#include "engine/anim/Animator.h"
#include "engine/async/Coroutine.h"
#include "frontend/home/HeroPreview.h"

namespace Characters {

class VoltcladPreview : public HeroPreview {
public:
    static inline const int IsIdle = engine::Animator::StringToHash("IsIdle");
    static inline const int IsFly = engine::Animator::StringToHash("IsFly");
    static constexpr int kMinIdle = 5;
    static constexpr int kMaxIdle = 6;
    static constexpr double kFlySeconds = 4.0;

    void Start() override;

private:
    engine::Task<> Loop();
    engine::Task<> PlayAnimation();
};

}  // namespace Characters
