/*
 * Switches the ragdoll off, then loops without end between a random idle wait and one flight,
 * which is made by switching two animator flags over and back.
 */
#include "frontend/home/VoltcladPreview.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace Characters {

void VoltcladPreview::Start() {
    RagDollOff();
    Loop().Forget();
}

engine::Task<> VoltcladPreview::Loop() {
    while (true) {
        // Range(5, 7) yields 5 or 6, so with the 4-second flight a full cycle takes 9 or 10
        // seconds.
        co_await engine::Delay(engine::Random::Range(kMinIdle, kMaxIdle + 1));
        co_await PlayAnimation();
    }
}

engine::Task<> VoltcladPreview::PlayAnimation() {
    engine::Animator* animator = Animator.Get();
    if (!animator) {
        engine::LogWarning("VoltcladPreview " + gameObject->name + ": no animator; the flight is skipped");
        co_return;
    }
    animator->SetBool(IsIdle, false);
    animator->SetBool(IsFly, true);
    co_await engine::Delay(kFlySeconds);
    // The animator sits on a child, which may have gone meanwhile.
    if (engine::Animator* a = Animator.Get()) {
        a->SetBool(IsIdle, true);
        a->SetBool(IsFly, false);
    }
}

}  // namespace Characters
