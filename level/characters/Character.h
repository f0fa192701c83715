#pragma once
// The base of every figure that stands in a level (hero, enemies, hostages): its animation state as the
// animator's boolean parameters named after the CharacterAnimation values, the switch between the
// animated body and the limp ragdoll, the death flags every killer sets before it reports the death,
// the contact rules by which bodies, blocks and the restricted area hurt it, and losing limbs.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/anim/Animator.h"
#include "engine/async/Behaviour.h"
#include "engine/base/MathEx.h"
#include "engine/base/Object.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace Characters {

class BodyPart;

class Character : public engine::Behaviour {
public:
    // The bones whose joints come loose in a blast, in the order the slot draw picks from.
    static inline const std::vector<std::string> kDismemberBones = {
        "pawnfig_3D_rig:Shoulder_L", "pawnfig_3D_rig:Shoulder_R", "pawnfig_3D_rig:Head_M",
        "pawnfig_3D_rig:Hip_L", "pawnfig_3D_rig:Hip_R"};
    static inline const std::string kHeadBone = "pawnfig_3D_rig:Head_M";
    // A contact (or hit) harder than this kills; exactly this much leaves the figure limp and alive.
    static constexpr float kKillForce = 2.0f;

    // Death flags: set by every killer before it reports the death once; never cleared.
    bool isDead = false;
    int killedByWeaponId = 0;
    bool killedByBomb = false;
    bool killedByHit = false;
    bool killedByPowerItem = false;
    bool playedFallAndHitSfx = false;

    // Taken when the figure wakes: the main body and box collider of its own object, the first animator
    // on it or below, every renderer on it or below.
    engine::Ref<engine::Rigidbody> Rigidbody;
    engine::Ref<engine::Animator> Animator;
    engine::Ref<engine::BoxCollider> BoxCollider;
    std::vector<engine::Ref<engine::Renderer>> Renderers;

    // The animator id of "IsIdle", computed once.
    static inline const int IsIdle = engine::Animator::StringToHash("IsIdle");

    bool RagDollOn = false;
    bool IsAnimating = false;
    // The boolean parameter that is on while a state other than idle is set; empty when idle.
    std::string OldAnimation;

    std::vector<engine::Ref<BodyPart>> _bodyParts;
    // Root of the ragdoll bones (set in the template).
    engine::Ref<engine::GameObject> ragDollRig;
    std::vector<engine::Ref<engine::Collider>> _ragDollColliders;
    std::vector<engine::Ref<engine::Rigidbody>> _ragDollRigidbodies;

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    // At most one state other than IsIdle is on at a time; nothing without an animator.
    void SetAnimation(CharacterAnimation value);
    // Kills (isDead, killedByHit) when |force| > 2; in every case the ragdoll goes live and each ragdoll
    // body takes `force` as an impulse. Reports nothing: the caller does.
    void SetAffectedAfterHit(const engine::Vector3& force);
    // Ragdoll live, then an explosion force and a blood effect on every ragdoll body. Sets no flag.
    void SetAffectedByExplosion(float force, const engine::Vector3& position, float radius);
    void SetAffectedBySniperRifle();
    void SetAffectedByLaserTrap();
    // Plays the figure's own sound, the female variant for female enemy and hostage looks.
    void PlayCharacterSfx(Sfx sfx, float volume);
    // Destroys the joints of the five limb bones, each with chance slot / 5 (always for slot >= 5).
    virtual void DismemberedBody(int slot);
    // Destroys only the head's joints.
    void DismemberedBody();

    // The voice swap: the female variant of die, scare and enemy-happy for female looks.
    Sfx ConvertToFemaleSfx(Sfx sfx) const;
    // Whether this figure speaks with the female voices (an Enemy of type Pikette, a hostage of a female type).
    bool HasFemaleVoice() const;

protected:
    void GetRagDollBits();
    void RagDollModeOn();
    void RagDollModeOff();
    // `slot` distinct entries drawn at random (at least one); all of data when it holds fewer than slot.
    std::vector<std::string> GetSubArrayBySlot(int slot, const std::vector<std::string>& data) const;
};

}  // namespace Characters
