/*
 * Start stills the ragdoll, then leaves an endless pose loop running without awaiting it.
 */
#include "frontend/home/DuskhandPreview.h"

#include "engine/base/Random.h"

namespace Characters {

void DuskhandPreview::Start() {
    RagDollOff();
    Loop().Forget();
}

engine::Task<> DuskhandPreview::Loop() {
    while (true) {
        // The integer Range excludes its upper bound, so Range(5, 10) gives 5 to 9.
        co_await engine::Delay(engine::Random::Range(kMinIdle, kMaxIdle + 1));
        co_await SetRandomCoolAnimation();
    }
}

}  // namespace Characters
