#pragma once
// The hero shown only on the home screen: idle, and every 10 to 14 seconds a 3.125-second dance. Its
// ragdoll is left as the template sets it.
#include "engine/anim/Animator.h"
#include "engine/async/Coroutine.h"
#include "frontend/home/HeroPreview.h"

namespace Characters {

class LoomstriderPreview : public HeroPreview {
public:
    static inline const int IsIdle = engine::Animator::StringToHash("IsIdle");
    static inline const int IsDance = engine::Animator::StringToHash("IsDance");
    static constexpr int kMinIdle = 10;
    static constexpr int kMaxIdle = 14;
    static constexpr double kDanceSeconds = 3.125;

    void Start() override;

private:
    engine::Task<> Loop();
    engine::Task<> PlayAnimation();
};

}  // namespace Characters
