/*
 * Carries the rocket-firing hero from aiming pose to shot and back to idle. ControlAimIK sets the
 * target at zero weight and raises the arm after a delay; Shoot then starts DoShoot, which fires
 * the rocket and restores the body, alongside ResetAnimation, which lowers the arm and ends the
 * pose. The aim IK's position weight links these steps, since the drag methods read or change it
 * too. DismemberedBody replaces the base class's way of choosing which joints come loose.
 */
#include "level/characters/Voltclad.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/physics/Joint.h"
#include "engine/tween/Tweens.h"
#include "level/GameManager.h"
#include "level/weapons/Weapon.h"

namespace Characters {

void Voltclad::Start() {
    if (!Instance) Instance = this;
    _aimIK = GetComponent<engine::AimIK>();
    UseSkin();
}

void Voltclad::PrepareWeapon() {
    engine::Log("PrepareWeapon");
    SetAnimation(CharacterAnimation::IsAim);
}

engine::Task<> Voltclad::ControlAimIK(engine::Transform* aimPoint) {
    if (!aimPoint) {
        engine::LogWarning("Voltclad: no aim point to follow");
        co_return;
    }
    const engine::Vector3 local = aimPoint->localPosition();
    aimPoint->SetLocalPosition(engine::Vector3(local.x, local.y, 0.0f));
    engine::AimIK* ik = _aimIK.Get();
    if (!ik) {
        engine::LogWarning("Voltclad " + gameObject->PathName() + ": no aim IK on the hero");
        co_return;
    }
    ik->target = aimPoint;
    ik->SetEnabled(true);
    // The weight stays at zero through the delay, which also keeps CheckAndIncreaseAimIKPosWeight
    // from raising the arm early.
    ik->positionWeight = 0.0f;
    co_await engine::Delay(kAimRiseDelay);
    // Looked up again because the component may have gone during the wait.
    if (engine::AimIK* still = _aimIK.Get()) TweenWeight(still, 1.0f, 0.4f);
}

void Voltclad::DecreaseAimIKPosWeight() {
    if (engine::AimIK* ik = _aimIK.Get()) TweenWeight(ik, 0.5f, 0.4f);
}

void Voltclad::CheckAndIncreaseAimIKPosWeight() {
    engine::AimIK* ik = _aimIK.Get();
    // Zero is excluded: it means the arm is still waiting to rise or has been lowered. A weight of
    // 0.5 goes back to 1; 0 and 0.8 are left alone.
    if (ik && ik->positionWeight > 0.0f && ik->positionWeight <= 0.5f) TweenWeight(ik, 1.0f, 0.4f);
}

void Voltclad::Shoot(engine::Vector2 dir, float force, Weapons::Weapon* weapon) {
    engine::Log("Shoot");
    isShooting = true;
    if (Manager::GameManager* game = Manager::GameManager::Instance.Get()) game->AddShootCount();
    else engine::LogWarning("Voltclad: no game manager to count the shot");
    StartCoroutine(DoShoot(dir, force, weapon));
    // A new shot restarts the countdown; otherwise the previous shot's timer would lower the arm
    // in the middle of this one.
    if (_resetAnimation.IsRunning()) StopCoroutine(_resetAnimation);
    _resetAnimation = StartCoroutine(ResetAnimation());
}

engine::Routine Voltclad::DoShoot(engine::Vector2 dir, float force, engine::Ref<Weapons::Weapon> weapon) {
    // The hero's own body steps aside so the rocket does not meet it on the way out.
    if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(false);
    // Kinematic keeps the hero from falling while its collider is off.
    if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = true;
    // Read before the wait, so the rocket leaves from where the hand was at the call, even if the
    // pose moves it meanwhile.
    const engine::Vector3 p = handPosition ? handPosition->position() : transform->position();
    if (!handPosition) engine::LogWarning("Voltclad " + gameObject->PathName() + ": no hand position; the rocket leaves from the hero");

    co_await engine::WaitForSeconds(kReleaseDelay);
    const engine::Vector2 from(p.x, p.y);
    // Only `force` sets the strength, not the distance to the aim point: from (0, 0) toward (6, 8)
    // with force 20 the rocket gets (0.6, 0.8) * 20 = (12, 16).
    if (Weapons::Weapon* rocket = weapon.Get()) rocket->Shoot(from, Unit(dir - from) * force);
    else engine::LogWarning("Voltclad: no rocket to fire");

    // Each wait is the gap between two marks counted from the call, so the three constants must
    // not decrease in this order.
    co_await engine::WaitForSeconds(kColliderBackDelay - kReleaseDelay);
    // A hero that went limp meanwhile keeps its ragdoll: its own body back on would strike its own limbs.
    if (!RagDollOn) {
        if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(true);
        if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = false;
    }

    co_await engine::WaitForSeconds(kShootingTime - kColliderBackDelay);
    isShooting = false;
}

engine::Routine Voltclad::ResetAnimation() {
    co_await engine::WaitForSeconds(kResetDelay);
    // The arm is faded down first and the IK switched off only after the second wait; stopping the
    // coroutine at either wait drops the steps that follow.
    if (engine::AimIK* ik = _aimIK.Get()) TweenWeight(ik, 0.0f, 0.5f);
    co_await engine::WaitForSeconds(kResetIdleDelay);
    SetAnimation(CharacterAnimation::IsIdle);
    if (engine::AimIK* ik = _aimIK.Get()) ik->SetEnabled(false);
}

void Voltclad::SetIdle() {
    SetAnimation(CharacterAnimation::IsIdle);
    if (engine::AimIK* ik = _aimIK.Get()) ik->SetEnabled(false);
}

void Voltclad::Happy() {
    if (RagDollOn) return;
    SetAnimation(CharacterAnimation::IsHappy);
    if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(Sfx::HeroHappy, 1.0f);
    // Left on, the IK would keep pulling the arm toward the last aim point during the cheer.
    if (engine::AimIK* ik = _aimIK.Get()) ik->SetEnabled(false);
    // Absolute, so the hero cheers at the same yaw whichever side Flip had turned it to.
    transform->SetRotation(engine::Euler(0.0f, kHappyYaw, 0.0f));
}

void Voltclad::DismemberedBody(int slot) {
    engine::GameObject* rig = ragDollRig.Get();
    if (!rig) return;
    std::vector<engine::Ref<engine::Joint>> joints;
    for (engine::Joint* j : rig->GetComponentsInChildren<engine::Joint>(true)) joints.emplace_back(j);
    // Held as Refs and tested here, so a joint that is gone or already due to be destroyed is
    // passed over.
    for (auto& ref : joints) {
        engine::Joint* joint = ref.Get();
        if (!joint || joint->destroyRequested()) continue;
        // Drawn afresh for each joint, so the joints are decided independently: with slot 2 a
        // joint on a listed bone goes with chance 2 in 5, and one blast may take none of them or
        // all. Slot 0 still draws one bone, a chance of 1 in 5.
        const std::vector<std::string> subset = GetSubArrayBySlot(slot, kDismemberBones);
        if (std::find(subset.begin(), subset.end(), joint->gameObject->name) != subset.end()) engine::Destroy(joint);
    }
}

}  // namespace Characters
