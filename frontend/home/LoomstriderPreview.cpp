/*
 * Runs an endless loop, started from Start and not awaited there, that waits a random idle time
 * and then plays one dance by switching two animator flags over and back.
 */
#include "frontend/home/LoomstriderPreview.h"

#include "engine/base/Log.h"
#include "engine/base/Random.h"

namespace Characters {

void LoomstriderPreview::Start() {
    Loop().Forget();
}

engine::Task<> LoomstriderPreview::Loop() {
    while (true) {
        // The integer range leaves out its upper bound, hence the + 1: Range(10, 15) gives 10 to
        // 14.
        co_await engine::Delay(engine::Random::Range(kMinIdle, kMaxIdle + 1));
        co_await PlayAnimation();
    }
}

engine::Task<> LoomstriderPreview::PlayAnimation() {
    engine::Animator* animator = Animator.Get();
    if (!animator) {
        engine::LogWarning("LoomstriderPreview " + gameObject->name + ": no animator; the dance is skipped");
        co_return;
    }
    animator->SetBool(IsIdle, false);
    animator->SetBool(IsDance, true);
    co_await engine::Delay(kDanceSeconds);
    // The animator sits on a child, which may have gone meanwhile.
    if (engine::Animator* a = Animator.Get()) {
        a->SetBool(IsIdle, true);
        a->SetBool(IsDance, false);
    }
}

}  // namespace Characters
