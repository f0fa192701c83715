#pragma once
// Tweens: a value driven from its current value to an end value over a duration, through a getter and a
// setter. A tween belongs to its target object and ends silently when the target is destroyed. All
// tweens advance once per frame at the animate stage, in creation order, on game time (or real time,
// SetUnscaledTime); the start value is read once, when the tween is created, and a tween first moves in
// the frame after the one that created it. They go on while the component they drive is disabled.
//
//   Tweens::To(aimIK, [aimIK] { return aimIK->positionWeight; }, [aimIK](float w) { aimIK->positionWeight = w; },
//              1.0f, 0.5f).SetEase(Ease::OutBack).OnComplete([] { ... });
//   Tweens::Scale(transform, 1.1f, 0.3f);
#include <cstddef>
#include <functional>

#include "engine/base/MathEx.h"
#include "engine/tween/Tween.h"

namespace engine {

class Object;
class Transform;

class Tweens {
public:
    // Place of the tween pass within the animate stage (animators and aim IK come after it).
    static constexpr int kHookOrder = 100;

    // target must be a live object (a component or game object); without one, an error line and an
    // inactive handle. A duration of 0 or less ends at the first advance.
    static Tween To(Object* target, std::function<float()> getter, std::function<void(float)> setter, float endValue,
                    float duration);
    static Tween To(Object* target, std::function<Vector3()> getter, std::function<void(Vector3)> setter,
                    const Vector3& endValue, float duration);
    static Tween To(Object* target, std::function<Color()> getter, std::function<void(Color)> setter,
                    const Color& endValue, float duration);

    // The transform's local scale, to endScale or to (s, s, s).
    static Tween Scale(Transform* transform, const Vector3& endScale, float duration);
    static Tween Scale(Transform* transform, float endScale, float duration);
    // The transform's world / local position.
    static Tween Move(Transform* transform, const Vector3& endPosition, float duration);
    static Tween LocalMove(Transform* transform, const Vector3& endPosition, float duration);

    // The easing of new tweens that set none (OutQuad unless changed).
    static Ease defaultEase();
    static void SetDefaultEase(Ease ease);

    // One advance of every tween; the animate stage calls it with this frame's game and real time.
    static void Update(float deltaTime, float unscaledDeltaTime);
    static size_t ActiveCount();

    // Adds the tween pass to the animate stage, once.
    static void Install();
    // Back to the start of the process: every tween dropped without callbacks, the pass removed, the
    // default easing restored (tests).
    static void Reset();
};

}  // namespace engine
