/*
 * Turns a press, a drag and a release into a pose, an arm weight and a flying disc. PrepareWeapon
 * sets the aiming pose, ControlAimIK gives the aim IK its target and fades it in, and Throw starts
 * two coroutines side by side: DoThrow releases the disc and gives the hero its body back, while
 * ResetAnimation returns the pose to idle.
 */
#include "level/characters/Duskhand.h"

#include <cmath>

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "level/GameManager.h"
#include "level/weapons/Weapon.h"

namespace Characters {

namespace {

void PlaySound(Sfx sfx) {
    if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(sfx, 1.0f);
}


}  // namespace

void Duskhand::Start() {
    if (!Instance) Instance = this;
    _aimIK = GetComponent<engine::AimIK>();
    UseSkin();
}

void Duskhand::PrepareWeapon() {
    engine::Log("PrepareWeapon");
    PlaySound(Sfx::HookdiscPrepare);
    SetAnimation(CharacterAnimation::IsAim);
}

void Duskhand::ControlAimIK(engine::Transform* aimPoint) {
    if (!aimPoint) {
        engine::LogWarning("Duskhand: no aim point to follow");
        return;
    }
    const engine::Vector3 local = aimPoint->localPosition();
    // Flattened in the parent's space, so the arm is never drawn toward or away from the viewer by
    // a stray local z.
    aimPoint->SetLocalPosition(engine::Vector3(local.x, local.y, 0.0f));
    engine::AimIK* ik = _aimIK.Get();
    if (!ik) {
        engine::LogWarning("Duskhand " + gameObject->PathName() + ": no aim IK on the hero");
        return;
    }
    ik->target = aimPoint;
    ik->SetEnabled(true);
    // Starting from zero lets the arm rise out of the animated pose over 0.5 s instead of snapping
    // to the target.
    ik->positionWeight = 0.0f;
    TweenWeight(ik, 1.0f, 0.5f);
}

void Duskhand::DecreaseAimIKPosWeight() {
    if (engine::AimIK* ik = _aimIK.Get()) TweenWeight(ik, 0.5f, 0.4f);
}

void Duskhand::CheckAndIncreaseAimIKPosWeight() {
    engine::AimIK* ik = _aimIK.Get();
    // The bound includes 0.5, where DecreaseAimIKPosWeight comes to rest; at 0.7, say, the call
    // does nothing.
    if (ik && ik->positionWeight <= 0.5f) TweenWeight(ik, 1.0f, 0.4f);
}

void Duskhand::Throw(engine::Vector2 dir, Weapons::Weapon* weapon) {
    engine::Log("Throw");
    isThrowing = true;
    if (Manager::GameManager* game = Manager::GameManager::Instance.Get()) game->AddShootCount();
    else engine::LogWarning("Duskhand: no game manager to count the throw");
    SetAnimation(CharacterAnimation::IsThrow);
    StartCoroutine(DoThrow(dir, weapon));
    // Without this, a throw made 0.4 s after another would be cut to idle by the older timer 0.1 s
    // later.
    if (_resetAnimation.IsRunning()) StopCoroutine(_resetAnimation);
    _resetAnimation = StartCoroutine(ResetAnimation());
}

engine::Routine Duskhand::DoThrow(engine::Vector2 dir, engine::Ref<Weapons::Weapon> weapon) {
    // The hero's own body steps aside so the disc does not strike it on the way out.
    if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(false);
    // With its collider off, a body under physics would sink through the ground; kinematic holds
    // it in place.
    if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = true;
    const engine::Vector3 p = handPosition ? handPosition->position() : transform->position();
    if (!handPosition) engine::LogWarning("Duskhand " + gameObject->PathName() + ": no hand position; the disc leaves from the hero");

    co_await engine::WaitForSeconds(kReleaseDelay);
    const engine::Vector2 from(p.x, p.y);
    // `dir` is a point, hence the subtraction: hand (1, 2) and aim point (4, 6) differ by (3, 4),
    // which gives the direction (0.6, 0.8).
    if (Weapons::Weapon* disc = weapon.Get()) disc->Shoot(from, Unit(dir - from));
    else engine::LogWarning("Duskhand: no disc to throw");
    PlaySound(Sfx::DuskhandThrow);
    if (engine::AimIK* ik = _aimIK.Get()) {
        engine::Ref<engine::AimIK> ref = ik;
        TweenWeight(ik, 0.0f, 0.3f).OnComplete([ref] {
            if (ref) ref->SetEnabled(false);
        });
    }

    // The marks count from the call, so each wait is a difference: 0.1, 0.05 and 0.15 s add up to
    // 0.3 s. The constants must keep rising in this order.
    co_await engine::WaitForSeconds(kColliderBackDelay - kReleaseDelay);
    // A hero that went limp meanwhile keeps its ragdoll: its own body back on would strike its own limbs.
    if (!RagDollOn) {
        if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(true);
        if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = false;
    }

    co_await engine::WaitForSeconds(kThrowingTime - kColliderBackDelay);
    isThrowing = false;
}

engine::Routine Duskhand::ResetAnimation() {
    co_await engine::WaitForSeconds(kResetDelay);
    SetAnimation(CharacterAnimation::IsIdle);
}

}  // namespace Characters
