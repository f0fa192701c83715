#pragma once
// The disc-throwing hero: takes the aiming pose on a press, points its throwing arm at the aim point
// through the aim IK while the player drags, and throws the next disc on release.
#include "engine/anim/AimIK.h"
#include "engine/async/Coroutine.h"
#include "engine/base/MathEx.h"
#include "engine/scene/Transform.h"
#include "level/characters/Hero.h"

namespace Weapons {
class Weapon;
}

namespace Characters {

class Duskhand : public Hero {
public:
    // Seconds of the throw sequence, from the call.
    static constexpr double kReleaseDelay = 0.1;
    static constexpr double kColliderBackDelay = 0.15;
    static constexpr double kThrowingTime = 0.3;
    static constexpr double kResetDelay = 0.5;

    // The registered hero: set when a Duskhand starts and none lives.
    static inline engine::Ref<Duskhand> Instance;

    // Where discs leave the hand (set in the template).
    engine::Ref<engine::Transform> handPosition;
    // From a throw until 0.3 s later; the aim controller ignores the pointer meanwhile.
    bool isThrowing = false;

    void Start() override;

    void PrepareWeapon() override;
    void ControlAimIK(engine::Transform* aimPoint);
    void DecreaseAimIKPosWeight();
    void CheckAndIncreaseAimIKPosWeight();
    // `dir` is the aim point in world x and y (not a direction); `weapon` the next disc not yet fired.
    void Throw(engine::Vector2 dir, Weapons::Weapon* weapon);

    engine::AimIK* aimIK() const { return _aimIK.Get(); }

private:
    engine::Routine DoThrow(engine::Vector2 dir, engine::Ref<Weapons::Weapon> weapon);
    engine::Routine ResetAnimation();

    engine::Coroutine _resetAnimation;
    engine::Ref<engine::AimIK> _aimIK;
};

}  // namespace Characters
