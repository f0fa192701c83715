/*
 * Runs a figure in one of two physical modes: an animated body with one box collider, or a live
 * ragdoll. Awake collects the parts and starts in the animated mode; every SetAffected method
 * switches to the ragdoll, and nothing here switches back afterwards. Those methods leave
 * reporting the death to their caller, while OnCollisionEnter calls one of them and then reports
 * the death itself.
 */
#include "level/characters/Character.h"

#include <algorithm>

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/Joint.h"
#include "level/GameManager.h"
#include "level/VfxManager.h"
#include "level/characters/BodyPart.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hostage.h"

namespace Characters {

namespace {

bool IsOneOf(const engine::GameObject* g, std::initializer_list<const char*> tags) {
    for (const char* t : tags)
        if (g->CompareTag(t)) return true;
    return false;
}

// A type not listed counts as not female, so a new female type must be added here.
bool IsFemaleCivilian(Civilian c) {
    switch (c) {
        case Civilian::Girl:
        case Civilian::Ostrel:
        case Civilian::Fennimo:
        case Civilian::Lirrap:
        case Civilian::Torvey:
        case Civilian::Wendalo:
        case Civilian::Zembra:
            return true;
        default:
            return false;
    }
}

}  // namespace

// The lists are cleared before they are filled, so waking again does not double the entries. The
// ragdoll parts must be gathered before RagDollModeOff, which works through those lists.
void Character::Awake() {
    Rigidbody = GetComponent<engine::Rigidbody>();
    BoxCollider = GetComponent<engine::BoxCollider>();
    Animator = GetComponentInChildren<engine::Animator>();
    Renderers.clear();
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>()) Renderers.emplace_back(r);

    _bodyParts.clear();
    for (BodyPart* part : GetComponentsInChildren<BodyPart>()) {
        // BodyPart skips contacts until this link is set.
        part->character = this;
        _bodyParts.emplace_back(part);
    }

    GetRagDollBits();
    RagDollModeOff();
    SetAnimation(CharacterAnimation::IsIdle);
}

// Without a rig both lists stay empty, so the mode switches affect only the main body and hits
// push nothing.
void Character::GetRagDollBits() {
    _ragDollColliders.clear();
    _ragDollRigidbodies.clear();
    engine::GameObject* rig = ragDollRig.Get();
    if (!rig) return;
    for (engine::Collider* c : rig->GetComponentsInChildren<engine::Collider>(true)) _ragDollColliders.emplace_back(c);
    for (engine::Rigidbody* rb : rig->GetComponentsInChildren<engine::Rigidbody>(true)) _ragDollRigidbodies.emplace_back(rb);
}

// The main box and body stand down before the limbs go live, so that the two sets of colliders are
// not solid together and do not push each other apart.
void Character::RagDollModeOn() {
    RagDollOn = true;
    if (engine::Animator* a = Animator.Get()) a->SetEnabled(false);
    if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(false);
    if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = true;
    for (auto& c : _ragDollColliders)
        if (c) c->SetEnabled(true);
    for (auto& rb : _ragDollRigidbodies)
        if (rb) rb->isKinematic = false;
}

// The reverse order of RagDollModeOn, for the same reason: limbs off first, then the main body
// back.
void Character::RagDollModeOff() {
    RagDollOn = false;
    for (auto& c : _ragDollColliders)
        if (c) c->SetEnabled(false);
    for (auto& rb : _ragDollRigidbodies)
        if (rb) rb->isKinematic = true;
    if (engine::Animator* a = Animator.Get()) a->SetEnabled(true);
    if (engine::BoxCollider* box = BoxCollider.Get()) box->SetEnabled(true);
    if (engine::Rigidbody* body = Rigidbody.Get()) body->isKinematic = false;
}

void Character::SetAnimation(CharacterAnimation value) {
    engine::Animator* animator = Animator.Get();
    if (!animator) return;
    if (value != CharacterAnimation::IsIdle) {
        // The old parameter goes off before the new one goes on. When the same state is set twice,
        // this order leaves it on; the other way round would end with it off.
        if (!OldAnimation.empty()) animator->SetBool(OldAnimation, false);
        const std::string name = ToString(value);
        animator->SetBool(name, true);
        animator->SetBool(IsIdle, false);
        OldAnimation = name;
        IsAnimating = true;
    } else {
        if (!OldAnimation.empty()) animator->SetBool(OldAnimation, false);
        animator->SetBool(IsIdle, true);
        OldAnimation.clear();
        IsAnimating = false;
    }
}

void Character::SetAffectedAfterHit(const engine::Vector3& force) {
    // A force of (3, 0, 0) has length 3 and kills; (0, 2, 0) has length exactly 2 and does not.
    if (!isDead && glm::length(force) > kKillForce) {
        isDead = true;
        killedByHit = true;
    }
    // Must come before the impulses, since a kinematic body ignores forces.
    RagDollModeOn();
    for (auto& rb : _ragDollRigidbodies)
        if (rb) rb->AddForce(force, engine::ForceMode::Impulse);
}

void Character::SetAffectedByExplosion(float force, const engine::Vector3& position, float radius) {
    RagDollModeOn();
    Manager::VfxManager* vfx = Manager::VfxManager::Instance.Get();
    for (auto& ref : _ragDollRigidbodies) {
        engine::Rigidbody* rb = ref.Get();
        if (!rb) continue;
        rb->AddExplosionForce(force, position, radius, 0.0f, engine::ForceMode::Force);
        // The cross product gives a horizontal direction at right angles to the motion: a velocity
        // of (3, 0, 0) gives (0, 0, 3). A body at rest or moving straight up gives zero.
        if (vfx) vfx->AddBloodEffect(rb->transform, glm::cross(rb->velocity(), engine::vec::up));
    }
}

void Character::SetAffectedBySniperRifle() {
    isDead = true;
    killedByPowerItem = true;
    RagDollModeOn();
}

// Unlike the sniper hit, this leaves every killedBy flag as it was, so the cause of death is not
// recorded here.
void Character::SetAffectedByLaserTrap() {
    isDead = true;
    RagDollModeOn();
}

void Character::OnCollisionEnter(const engine::Collision& collision) {
    Manager::GameManager* game = Manager::GameManager::Instance.Get();
    // Without a game manager a contact changes nothing, not even the figure's mode.
    if (isDead || !game || !collision.collider) return;
    const engine::GameObject* other = collision.collider->gameObject;
    if (other->CompareTag("RestrictedArea")) {
        // The body itself went out of play: dead on the spot, no ragdoll, no blood.
        isDead = true;
        killedByHit = true;
    } else {
        if (!IsOneOf(other, {"BodyPart", "Enemy", "Player", "Civilian", "ImpalingBlock", "MetalBlock"})) return;
        // Things without a rigidbody have no part in this rule, so touching a fixed block leaves
        // the figure standing.
        if (!collision.rigidbody) return;
        // The other side's velocity serves as the force, so a speed above 2 kills. Either way the
        // box collider is now off, and later harm has to arrive through the limbs' own contacts.
        SetAffectedAfterHit(collision.otherVelocity);
        if (!isDead) return;  // a soft hit: limp, still alive
        if (IsOneOf(other, {"BodyPart", "Enemy", "Player", "Civilian"}))
            if (Manager::VfxManager* vfx = Manager::VfxManager::Instance.Get())
                vfx->AddBloodEffect(collision.transform, collision.otherVelocity);
    }
    // Reached only by a death from this very contact, because a figure already dead was turned
    // away at the top.
    game->OnKillCharacter(this);
}

// Decided by the runtime class, so a figure that is neither an Enemy nor a Hostage keeps the
// default voice.
bool Character::HasFemaleVoice() const {
    if (const auto* enemy = dynamic_cast<const Enemy*>(this)) return enemy->type == Villain::Pikette;
    if (const auto* hostage = dynamic_cast<const Hostage*>(this)) return IsFemaleCivilian(hostage->type);
    return false;
}

Sfx Character::ConvertToFemaleSfx(Sfx sfx) const {
    switch (sfx) {
        case Sfx::CharacterDie:
            return Sfx::CharacterFemaleDie;
        case Sfx::CharacterScare:
            return Sfx::CharacterFemaleScare;
        case Sfx::EnemyHappy:
            return Sfx::EnemyFemaleHappy;
        default:
            return sfx;
    }
}

void Character::PlayCharacterSfx(Sfx sfx, float volume) {
    // Swapped before the manager is looked up, so the warning names the sound that would have
    // played.
    if (HasFemaleVoice()) sfx = ConvertToFemaleSfx(sfx);
    Manager::SoundManager* sound = Manager::SoundManager::Instance.Get();
    if (!sound) {
        engine::LogWarning("Character " + gameObject->name + ": no sound manager for " + ToString(sfx));
        return;
    }
    sound->PlaySfx(sfx, volume);
}

std::vector<std::string> Character::GetSubArrayBySlot(int slot, const std::vector<std::string>& data) const {
    // Strictly fewer: five entries with a slot of 5 go on to the draw, which then returns all five
    // in random order.
    if (static_cast<int>(data.size()) < slot) return data;
    if (data.empty()) return data;  // nothing to draw from (only reachable with a slot of 0 or less)
    std::vector<std::string> picked;
    // Repeats are thrown away and drawn again, so data must hold at least slot different strings
    // for the loop to end. The body runs once before the test, so a slot of 0 still yields one
    // entry.
    do {
        const std::string& entry = data[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(data.size())))];
        if (std::find(picked.begin(), picked.end(), entry) == picked.end()) picked.push_back(entry);
    } while (static_cast<int>(picked.size()) < slot);
    return picked.empty() ? data : picked;
}

void Character::DismemberedBody(int slot) {
    const std::vector<std::string>& names = kDismemberBones;
    engine::GameObject* rig = ragDollRig.Get();
    if (!rig) return;
    std::vector<engine::Ref<engine::Joint>> joints;
    for (engine::Joint* j : rig->GetComponentsInChildren<engine::Joint>(true)) joints.emplace_back(j);
    for (auto& ref : joints) {
        engine::Joint* joint = ref.Get();
        // Passes over joints already marked for destruction by an earlier call.
        if (!joint || joint->destroyRequested()) continue;
        // Drawn afresh for each joint, so the limbs come off independently. With a slot of 2 each
        // listed bone has a 2 in 5 chance, and one blast may loosen none or all of them.
        const std::vector<std::string> subset = GetSubArrayBySlot(slot, names);
        if (std::find(subset.begin(), subset.end(), joint->gameObject->name) != subset.end()) engine::Destroy(joint);
    }
}

// A subclass that overrides the slot version hides this one by name in calls through its own type,
// unless it adds a using declaration.
void Character::DismemberedBody() {
    engine::GameObject* rig = ragDollRig.Get();
    if (!rig) return;
    for (engine::Joint* joint : rig->GetComponentsInChildren<engine::Joint>(true))
        if (joint->gameObject->name == kHeadBone) engine::Destroy(joint);
}

}  // namespace Characters
