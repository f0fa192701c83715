/*
 * Carries out the handle's calls by looking up its id in the shared Runner each time and changing
 * the record found. Find skips dead records, so calls on an ended tween fall through. The setters
 * return the handle for chaining, and their changes show when the Runner next advances the record.
 */
#include "engine/tween/Tween.h"

#include <cmath>

#include "engine/tween/TweenRunner.h"

namespace engine {
using tween_detail::Record;
using tween_detail::Runner;

Tween& Tween::SetEase(Ease ease) {
    if (Record* r = Runner::Get().Find(id_)) {
        r->ease = ease;
        // A set curve takes precedence over ease in the Runner, so it must be cleared.
        r->curve.reset();
    }
    return *this;
}

Tween& Tween::SetEase(const AnimationCurve& curve) {
    if (Record* r = Runner::Get().Find(id_)) r->curve = curve;
    return *this;
}

Tween& Tween::SetDelay(float seconds) {
    Record* r = Runner::Get().Find(id_);
    // Both tests are needed, since elapsed can return to 0 when a loop starts again. Negative,
    // infinite and NaN delays become 0.
    if (r && r->elapsed == 0 && r->playsDone == 0) r->delayLeft = std::isfinite(seconds) && seconds > 0 ? seconds : 0;
    return *this;
}

Tween& Tween::SetLoops(int loops, LoopType type) {
    if (Record* r = Runner::Get().Find(id_)) {
        // -5 becomes -1 (endless), 0 becomes 1, and 3 stays 3.
        r->loops = loops < 0 ? -1 : (loops == 0 ? 1 : loops);
        r->loopType = type;
    }
    return *this;
}

Tween& Tween::SetUnscaledTime(bool unscaled) {
    if (Record* r = Runner::Get().Find(id_)) r->unscaled = unscaled;
    return *this;
}

Tween& Tween::OnComplete(std::function<void()> callback) {
    if (Record* r = Runner::Get().Find(id_)) r->onComplete = std::move(callback);
    return *this;
}

bool Tween::IsActive() const { return Runner::Get().Find(id_) != nullptr; }

void Tween::Kill() {
    if (Record* r = Runner::Get().Find(id_)) Runner::Get().MarkDead(*r);
}

int Tween::Kill(const Object* target) {
    // A destroyed target also reads as null, so a null argument would otherwise match its tweens.
    if (!target) return 0;
    Runner& runner = Runner::Get();
    // Collected first because MarkDead, outside an update, removes the record from the list at
    // once and would upset the loop. The other pointers stay valid, as each record has its own
    // allocation.
    std::vector<Record*> hit;
    for (const auto& r : runner.records())
        if (!r->dead && r->target.Get() == target) hit.push_back(r.get());
    for (Record* r : hit) runner.MarkDead(*r);
    return static_cast<int>(hit.size());
}

int Tween::CountFor(const Object* target) {
    if (!target) return 0;
    int n = 0;
    for (const auto& r : Runner::Get().records())
        if (!r->dead && r->target.Get() == target) ++n;
    return n;
}

}  // namespace engine
