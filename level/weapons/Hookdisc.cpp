/*
 * Flies a thrown disc and settles what its shot achieved. Shoot clears the flight's state and
 * launches it; OnCollisionEnter then picks a reaction by tag, and the handlers bounce, stick, hide
 * or kill. The flags _hasKilled and _hasReportedMiss are shared by these paths: Miss reports at
 * most once, and Spent adds a miss for a hidden disc that has neither flag set. A disc that struck
 * a figure may fly on briefly, in which case SelfDestruct closes the flight.
 */
#include "level/weapons/Hookdisc.h"

#include <algorithm>
#include <string>

#include "core/CameraShake.h"
#include "core/SoundManager.h"
#include "core/Vibration.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/VfxManager.h"
#include "level/blocks/BreakableBlock.h"
#include "level/blocks/ChainLink.h"
#include "level/blocks/ImpalingBlock.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/BodyPart.h"
#include "level/characters/Character.h"
#include "level/characters/Enemy.h"

namespace Weapons {

namespace {

// Seconds a disc flies on after striking a figure, so that it can strike a second one.
constexpr double kSelfDestructDelay = 0.05;

// What a figure struck by the disc is pushed with: along the disc's strike, at the speed the struck
// part itself would take from an average-rule contact, (1 + mean bounce) x m_disc / (m_disc + m_part)
// of the strike. The disc ricochets at full speed, but a figure takes a strike as it always did and
// is knocked the way the disc flew, never back at the thrower.
engine::Vector3 PushOnFigure(const engine::Collision& c, const engine::Rigidbody* disc, const engine::Collider* discCollider) {
    // Adding the other body's velocity back to the relative one gives the strike in world space,
    // independent of how the figure was moving.
    const engine::Vector3 strike = c.relativeVelocity + c.otherVelocity;
    // The floor keeps the division below from becoming 0 / 0 when the struck part counts as
    // massless.
    const float discMass = disc ? std::max(disc->mass.get(), 0.0001f) : 1.0f;
    // A part without a body, or with a kinematic one, counts as mass 0, which leaves the full
    // factor 1 + bounce.
    const float otherMass = c.rigidbody && !c.rigidbody->isKinematic ? std::max(c.rigidbody->mass.get(), 0.0f) : 0.0f;
    const float bounce = ((discCollider ? discCollider->bounciness : 1.0f) + c.collider->bounciness) * 0.5f;
    // With a disc of mass 1, a part of mass 3 and bounces of 1 and 0, the factor is 1.5 x 1 / 4 =
    // 0.375, so a strike at 20 pushes at 7.5.
    return strike * ((1 + bounce) * discMass / (discMass + otherMass));
}

void PlaySfx(Sfx sfx, float volume) {
    if (Manager::SoundManager* sm = Manager::SoundManager::Instance.Get()) sm->PlaySfx(sfx, volume);
}

// Callers return right after this, before they change anything: the disc flies on and no bounce is
// counted.
void SkipContact(const engine::Collision& c, const char* component) {
    engine::LogWarning("Hookdisc: " + c.gameObject->PathName() + " is tagged " + c.gameObject->tag + " but has no " + component +
                       "; contact skipped");
}

}  // namespace

void Hookdisc::Awake() {
    _rigidbody = GetComponent<engine::Rigidbody>();
    _collider = GetComponent<engine::Collider>();
    _trailRenderer = GetComponent<engine::TrailRenderer>();
}

void Hookdisc::Shoot(engine::Vector2 pos, engine::Vector2 target) {
    // Flags left from an earlier flight would suppress this flight's miss report or its hit sound.
    _bouncingCount = 0;
    _playHitCharacterSfx = false;
    _missByHitBodyPart = nullptr;
    _hasKilled = false;
    _hasReportedMiss = false;
    transform->SetLocalPosition(engine::Vector3(pos.x, pos.y, 0));
    gameObject->SetActive(true);
    transform->SetRight(engine::Vector3(target.x, target.y, 0));
    if (engine::Rigidbody* rb = _rigidbody.Get()) {
        // The target is used as a direction whose length scales the throw: (1, 0) with force 200
        // gives an impulse of 60 along x.
        rb->AddForce(engine::Vector3(target.x * 0.3f * force, target.y * 0.3f * force, 0), engine::ForceMode::Impulse);
        rb->SetAngularVelocity(engine::vec::zero);
    }
    isUsed = true;
    Utils::Vibration::Vibrate(60);
    if (Utils::CameraShake* shake = Utils::CameraShake::Instance.Get()) shake->Shake(0.08f, 0.08f);
}

// With the collider off, the beam's next ray no longer meets the disc. The miss is reported at
// once, so the delayed Spent finds it recorded and adds nothing.
void Hookdisc::DestroyByLaser() {
    DisablePhysic();
    Miss();
    SelfDestruct().Forget();
}

void Hookdisc::OnCollisionEnter(const engine::Collision& c) {
    if (!c.gameObject || !c.collider) return;
    // Stuck or already spent in this step: later contacts of the same step change nothing.
    if (!gameObject->activeInHierarchy() || (_collider && !_collider->enabled())) return;
    const std::string& tag = c.gameObject->tag;
    if (tag == "Ground" || tag == "MetalBlock") {
        CountBounce(c, tag == "Ground");
    } else if (tag == "ImpalingBlock") {
        HitImpalingBlock(c);
    } else if (tag == "BreakableBlock") {
        // The disc is used up here even if the tagged object has no BreakableBlock component.
        if (auto* block = c.gameObject->GetComponent<Blocks::BreakableBlock>()) block->Break().Forget();
        DisablePhysic();
        Hide();
        Utils::Vibration::Vibrate(40);
        Miss();
    } else if (tag == "TNTBlock") {
        ++_bouncingCount;
        // The block still explodes below when this contact is the one that spends the disc.
        if (_bouncingCount > maxBouncingCount) {
            ClearTrail();
            Hide();
            Miss();
        }
        if (auto* tnt = c.gameObject->GetComponent<Blocks::TNTBlock>()) tnt->Explode();
    } else if (tag == "Enemy" || tag == "Civilian" || tag == "Player") {
        HitBody(c);
    } else if (tag == "BodyPart") {
        HitBodyPart(c);
    } else if (tag == "ChainLink") {
        auto* link = c.gameObject->GetComponent<Blocks::ChainLink>();
        if (!link) return SkipContact(c, "ChainLink");
        ClearTrail();
        Miss();
        Hide();
        link->BreakLink();
    } else if (tag == "RestrictedArea") {
        Hide();
        ClearTrail();
        Miss();
    }
    // Settles the shot whichever branch hid the disc. A disc stuck in an impaling block stays
    // active and has reported its miss itself.
    if (!gameObject->activeSelf()) Spent();
}

void Hookdisc::CountBounce(const engine::Collision& c, bool countsAsWall) {
    ++_bouncingCount;
    if (countsAsWall) {
        PlaySfx(Sfx::HookdiscHitWall, 0.8f);
        if (Manager::VfxManager* vfx = Manager::VfxManager::Instance.Get())
            vfx->AddDustWhenBulletHitWallEffect(c.transform, c.collider->bounds().ClosestPoint(transform->position()));
    } else {
        PlaySfx(Sfx::HookdiscHitMetal, 1);
    }
    Utils::Vibration::Vibrate(40);
    // The count is raised before the test, so with a limit of 10 the disc survives ten contacts
    // and the eleventh ends it.
    if (_bouncingCount > maxBouncingCount) {
        ClearTrail();
        Hide();
        Miss();
    }
}

void Hookdisc::HitImpalingBlock(const engine::Collision& c) {
    auto* block = c.gameObject->GetComponent<Blocks::ImpalingBlock>();
    if (!block) return SkipContact(c, "ImpalingBlock");
    // Physics goes off before the disc is attached; otherwise the body could carry it off the
    // block or strike something else.
    DisablePhysic();
    const engine::Vector3 point = c.collider->bounds().ClosestPoint(transform->position());
    // Keeping the world pose prevents a jump on attaching; from then on the disc moves with the
    // block.
    transform->SetParent(block->transform, true);
    transform->SetPosition(point);
    Utils::Vibration::Vibrate(40);
    Miss();
    PlaySfx(Sfx::HookdiscHitImpaling, 1);
}

void Hookdisc::HitBody(const engine::Collision& c) {
    auto* character = c.gameObject->GetComponent<Characters::Character>();
    if (!character) return SkipContact(c, "Character");
    ClearTrail();
    const engine::Vector3 velocity = PushOnFigure(c, _rigidbody.Get(), _collider.Get());
    if (!character->isDead) {
        // Marked dead before the report, so another contact with the same figure takes the other
        // branch and cannot report a second kill.
        character->isDead = true;
        // HitBodyPart compares this id to tell the disc's own victim from a figure that died
        // otherwise.
        character->killedByWeaponId = id;
        character->SetAffectedAfterHit(velocity);
        _hasKilled = true;
        if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnKillCharacter(character);
    } else {
        // A figure already dead is still pushed, but it leaves _hasKilled unset.
        character->SetAffectedAfterHit(velocity);
    }
    PlaySfx(Sfx::HookdiscHitCharacter, 1);
    _playHitCharacterSfx = true;
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    // Read after the kill has been reported. If the list holds a single enemy and no hostage
    // remains, there is no reason to fly on, and the disc vanishes at once.
    const bool onlyEnemy = dynamic_cast<Characters::Enemy*>(character) && lm && lm->currentEnemies.size() == 1 &&
                           lm->currentHostages.empty();
    if (onlyEnemy) {
        Hide();
    } else {
        // A figure is no surface to ricochet from: the disc flies on the way it struck, so that it can
        // strike a second figure and never comes back at the thrower.
        if (_rigidbody) _rigidbody->SetVelocity(c.relativeVelocity + c.otherVelocity);
        // Each figure struck starts its own wait; the first to run out hides the disc.
        SelfDestruct().Forget();
    }
}

void Hookdisc::HitBodyPart(const engine::Collision& c) {
    auto* part = c.gameObject->GetComponent<Characters::BodyPart>();
    if (!part) return SkipContact(c, "BodyPart");
    Characters::Character* character = part->character.Get();
    if (!character) return SkipContact(c, "figure behind its BodyPart");
    if (Manager::VfxManager* vfx = Manager::VfxManager::Instance.Get())
        vfx->AddBloodEffect(part->transform, PushOnFigure(c, _rigidbody.Get(), _collider.Get()));
    // A body part stops the disc at once, unlike a whole figure, which lets it fly on for a
    // moment.
    Hide();
    ClearTrail();
    // The body and its parts may be struck in one flight; the flag keeps the hit sound to one.
    if (!_playHitCharacterSfx) {
        PlaySfx(Sfx::HookdiscHitCharacter, 1);
        _playHitCharacterSfx = true;
    }
    if (!character->isDead) {
        character->isDead = true;
        character->killedByWeaponId = id;
        _hasKilled = true;
        if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnKillCharacter(character);
        return;
    }
    // Touching a part of its own victim is no miss: disc 3 meeting an arm of a figure killed by
    // weapon 3 reports nothing here, while one killed by weapon 2, a bomb or a hit does.
    if ((character->killedByBomb || character->killedByHit || character->killedByWeaponId != id) && !_missByHitBodyPart) {
        Miss();
        _missByHitBodyPart = part;
    }
}

void Hookdisc::DisablePhysic() {
    // The disabled collider is also the sign by which OnCollisionEnter ignores further contacts of
    // the same step.
    if (_collider) _collider->SetEnabled(false);
    if (_rigidbody) _rigidbody->isKinematic = true;
    if (_trailRenderer) _trailRenderer->SetEnabled(false);
}

void Hookdisc::Hide() { gameObject->SetActive(false); }

void Hookdisc::ClearTrail() {
    if (_trailRenderer) _trailRenderer->Clear();
}

void Hookdisc::Miss() {
    if (_hasReportedMiss) return;
    // Set before the call, so a call back into the disc from the manager could not report twice.
    _hasReportedMiss = true;
    if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnMissingShoot();
}

void Hookdisc::Spent() {
    if (_hasKilled || _hasReportedMiss) return;
    // A disc that only struck figures already dead would otherwise leave its shot unaccounted, and a
    // last shot spent that way would never lead to an outcome check.
    engine::Log("Hookdisc " + std::to_string(id) + ": spent without a kill; counted as a miss");
    Miss();
}

engine::Task<> Hookdisc::SelfDestruct() {
    co_await engine::Delay(kSelfDestructDelay);
    // The object may have been destroyed during the wait, so it is checked before use.
    if (!gameObject || !_trailRenderer) co_return;
    Hide();
    ClearTrail();
    // Comes last to catch a disc that struck only dead figures: neither flag is set then, and the
    // miss is reported here.
    Spent();
}

}  // namespace Weapons
