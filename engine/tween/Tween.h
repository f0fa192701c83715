#pragma once
// A handle to one running tween. It holds only the tween's id, so it stays safe to keep and call after
// the tween has ended (then every call does nothing and IsActive() is false).
#include <cstdint>
#include <functional>

#include "engine/tween/AnimationCurve.h"
#include "engine/tween/Ease.h"

namespace engine {

class Object;

enum class LoopType {
    Restart,  // every play runs from the start value to the end value
    Yoyo,     // plays alternate forwards and backwards
};

class Tween {
public:
    Tween() = default;

    // Replaces the easing (the default is Tweens::defaultEase()).
    Tween& SetEase(Ease ease);
    // Eases by a curve evaluated over progress 0..1; its value is the fraction of the way travelled.
    Tween& SetEase(const AnimationCurve& curve);
    // Waits this long before moving; only before the tween has begun to move.
    Tween& SetDelay(float seconds);
    // Plays `loops` times in all (1 by default; -1 for ever); the completion comes after the last play.
    Tween& SetLoops(int loops, LoopType type = LoopType::Restart);
    // Runs on real time, so it goes on while game time is scaled down or held.
    Tween& SetUnscaledTime(bool unscaled = true);
    // Called once when the last play ends; never when the tween is killed or its target destroyed.
    // A later call replaces the earlier callback.
    Tween& OnComplete(std::function<void()> callback);

    bool IsActive() const;
    // Ends the tween where it stands, without the completion callback.
    void Kill();
    uint64_t id() const { return id_; }

    // Ends every tween of this target where it stands, without callbacks; returns how many.
    static int Kill(const Object* target);
    // How many tweens of this target are running.
    static int CountFor(const Object* target);

private:
    friend class Tweens;
    explicit Tween(uint64_t id) : id_(id) {}
    uint64_t id_ = 0;
};

}  // namespace engine
