/*
 * Builds tweens from a getter, a setter and an end value and hands them to the shared Runner. The
 * typed factories and the transform shortcuts all end in Make, which checks its inputs, reads the
 * start value and packs start, end and setter into one closure over k. The Runner therefore works
 * without knowing the value type, and the caller gets back a handle around an id. Install hooks
 * Update into the frame; Reset undoes that and drops the running tweens.
 */
#include "engine/tween/Tweens.h"

#include <cmath>
#include <memory>

#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/base/Log.h"
#include "engine/base/Object.h"
#include "engine/scene/Transform.h"
#include "engine/tween/TweenRunner.h"

namespace engine {
using tween_detail::Record;
using tween_detail::Runner;

namespace {
constexpr Ease kDefaultEase = Ease::OutQuad;
Ease g_defaultEase = kDefaultEase;
// Nonzero while the tween pass is installed; Install and Reset read 0 as no hook.
HookId g_hook = 0;

// The ends are returned untouched because rounding can miss them: from 16777216 to 0.1, b - a
// rounds to -16777216 and the sum at k = 1 would give 0.
float Mix(float a, float b, float k) { return k == 1.0f ? b : (k == 0.0f ? a : a + (b - a) * k); }
Vector3 Mix(const Vector3& a, const Vector3& b, float k) { return {Mix(a.x, b.x, k), Mix(a.y, b.y, k), Mix(a.z, b.z, k)}; }
// Unclamped, so overshooting easings overshoot colours too (the setter decides what it accepts).
Color Mix(const Color& a, const Color& b, float k) { return {Mix(a.r, b.r, k), Mix(a.g, b.g, k), Mix(a.b, b.b, k), Mix(a.a, b.a, k)}; }

// The id of the new tween; 0 (an inactive handle) when it cannot be made.
template <class T>
uint64_t Make(Object* target, const std::function<T()>& getter, std::function<void(T)> setter, const T& end, float duration) {
    if (!target) {
        LogError("Tweens: a tween needs a live target; nothing is tweened");
        return 0;
    }
    if (!getter || !setter) {
        LogError("Tweens: a tween of " + target->DebugName() + " needs a getter and a setter; nothing is tweened");
        return 0;
    }
    auto r = std::make_unique<Record>();
    r->target = target;
    r->targetName = target->DebugName();
    // NaN, infinite and negative durations all become 0, so the record holds a finite length of at
    // least 0.
    r->duration = std::isfinite(duration) && duration > 0 ? duration : 0.0;
    r->ease = g_defaultEase;
    // Read before Add, so a getter that throws leaves no record in the Runner. The getter is not
    // kept afterwards.
    const T start = getter();
    r->apply = [start, end, setter = std::move(setter)](float k) { setter(Mix(start, end, k)); };
    return Runner::Get().Add(std::move(r)).id;
}
}  // namespace

Tween Tweens::To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float endValue,
                 float duration) {
    return Tween(Make<float>(target, getter, std::move(setter), endValue, duration));
}

Tween Tweens::To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                 const Vector3& endValue, float duration) {
    return Tween(Make<Vector3>(target, getter, std::move(setter), endValue, duration));
}

Tween Tweens::To(Object* target, std::function<Color()> getter, std::function<void(Color)> setter, const Color& endValue,
                 float duration) {
    return Tween(Make<Color>(target, getter, std::move(setter), endValue, duration));
}

Tween Tweens::Scale(Transform* transform, const Vector3& endScale, float duration) {
    // Make would turn null away too, but the message here names the shortcut that was called.
    if (!transform) {
        LogError("Tweens::Scale: no transform; nothing is tweened");
        return Tween();
    }
    // The lambdas hold a bare pointer; passing the same transform as the target ties the tween's
    // life to it.
    return To(
        transform, [transform] { return transform->localScale(); }, [transform](Vector3 s) { transform->SetLocalScale(s); },
        endScale, duration);
}

Tween Tweens::Scale(Transform* transform, float endScale, float duration) {
    // A null transform is passed on and reported by the overload.
    return Scale(transform, Vector3(endScale, endScale, endScale), duration);
}

Tween Tweens::Move(Transform* transform, const Vector3& endPosition, float duration) {
    if (!transform) {
        LogError("Tweens::Move: no transform; nothing is tweened");
        return Tween();
    }
    return To(
        transform, [transform] { return transform->position(); }, [transform](Vector3 p) { transform->SetPosition(p); },
        endPosition, duration);
}

Tween Tweens::LocalMove(Transform* transform, const Vector3& endPosition, float duration) {
    if (!transform) {
        LogError("Tweens::LocalMove: no transform; nothing is tweened");
        return Tween();
    }
    return To(
        transform, [transform] { return transform->localPosition(); },
        [transform](Vector3 p) { transform->SetLocalPosition(p); }, endPosition, duration);
}

Ease Tweens::defaultEase() { return g_defaultEase; }
void Tweens::SetDefaultEase(Ease ease) { g_defaultEase = ease; }

void Tweens::Update(float deltaTime, float unscaledDeltaTime) { Runner::Get().Update(deltaTime, unscaledDeltaTime); }

size_t Tweens::ActiveCount() { return Runner::Get().ActiveCount(); }

void Tweens::Install() {
    // A second hook would advance the tweens twice a frame.
    if (g_hook) return;
    g_hook = AddFrameHook(
        FrameStage::Animate, [] { Update(Time::deltaTime(), Time::unscaledDeltaTime()); }, kHookOrder);
}

void Tweens::Reset() {
    Runner::Get().Clear();
    if (g_hook) RemoveFrameHook(g_hook);
    g_hook = 0;
    g_defaultEase = kDefaultEase;
}

}  // namespace engine
