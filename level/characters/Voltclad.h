#pragma once
// The rocket hero: takes the aiming pose on a press, raises its cannon arm toward the aim point through
// the aim IK after a short delay, fires a rocket with the force the aim controller measured from the
// drag, stays blocked for a little over a second after each shot, drops back to idle when the player
// lets go inside the dead zone, turns to a fixed heading when it wins, and loses limbs of its own rig
// when a blast catches it.
#include <string>
#include <vector>

#include "engine/anim/AimIK.h"
#include "engine/async/Coroutine.h"
#include "engine/base/MathEx.h"
#include "engine/scene/Transform.h"
#include "level/characters/Hero.h"

namespace Weapons {
class Weapon;
}

namespace Characters {

class Voltclad : public Hero {
public:
    // Seconds of the shot sequence, from the call.
    static constexpr double kReleaseDelay = 0.05;
    static constexpr double kColliderBackDelay = 0.06;
    static constexpr double kShootingTime = 1.06;
    // The aim task's wait before the arm rises.
    static constexpr double kAimRiseDelay = 0.4;
    // The return to idle: the weight falls after the first wait, the pose goes after the second.
    static constexpr double kResetDelay = 0.4;
    static constexpr double kResetIdleDelay = 0.4;
    // Heading of a winner, in degrees about the vertical axis.
    static constexpr float kHappyYaw = 90.0f;

    // Its own rig's limb bones, in the order the slot draw picks from.
    static inline const std::vector<std::string> kDismemberBones = {
        "voltclad_3D_rig:Shoulder_L", "voltclad_3D_rig:Shoulder_R", "voltclad_3D_rig:Head_M",
        "voltclad_3D_rig:Hip_L", "voltclad_3D_rig:Hip_R"};

    // The registered hero: set when a Voltclad starts and none lives.
    static inline engine::Ref<Voltclad> Instance;

    // Where rockets leave the cannon (set in the template).
    engine::Ref<engine::Transform> handPosition;
    // From a shot until 1.06 s later; the aim controller ignores the pointer meanwhile.
    bool isShooting = false;

    void Start() override;

    void DismemberedBody(int slot) override;
    using Character::DismemberedBody;
    void PrepareWeapon() override;
    void Happy() override;
    // Aims the arm at `aimPoint`, the weight rising after 0.4 s. Start and forget.
    engine::Task<> ControlAimIK(engine::Transform* aimPoint);
    void DecreaseAimIKPosWeight();
    void CheckAndIncreaseAimIKPosWeight();
    // `dir` is the aim point in world x and y (not a direction); `force` the aim's strength (2.2 to 5);
    // `weapon` the next rocket not yet fired.
    void Shoot(engine::Vector2 dir, float force, Weapons::Weapon* weapon);
    // A release inside the dead zone: no shot, back to idle.
    void SetIdle();

    engine::AimIK* aimIK() const { return _aimIK.Get(); }

private:
    engine::Routine DoShoot(engine::Vector2 dir, float force, engine::Ref<Weapons::Weapon> weapon);
    engine::Routine ResetAnimation();

    engine::Coroutine _resetAnimation;
    engine::Ref<engine::AimIK> _aimIK;
};

}  // namespace Characters
