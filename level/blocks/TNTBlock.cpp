/*
 * Explode does the whole blast in one call: effects first, then one sphere query whose hits are
 * handled by tag. Figures die and are thrown, other explosive blocks are scheduled through their
 * own ExplodeDelay, and the rest are pushed. The explode flag is shared between blocks and limbs
 * to keep a block from being scheduled twice.
 */
#include "level/blocks/TNTBlock.h"

#include <string>

#include "core/CameraShake.h"
#include "core/SoundManager.h"
#include "core/Vibration.h"
#include "engine/base/Log.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "level/GameManager.h"
#include "level/characters/Character.h"

namespace Blocks {

namespace {
// A metal block takes this push whatever the block's own force.
constexpr float kMetalBlockForce = 10000;
constexpr float kChainDelay = 0.2f;
}  // namespace

void TNTBlock::Awake() {
    _animator = GetComponentInChildren<engine::Animator>(true);
    _collider = GetComponent<engine::Collider>();
    // Kept off until Explode enables it, so nothing animates before the blast.
    if (_animator) _animator->SetEnabled(false);
}

engine::Task<> TNTBlock::ExplodeDelay(float time) {
    explode = true;
    co_await engine::Delay(time);
    Explode();
}

bool TNTBlock::Explode() {
    // Set here too, because a direct call does not pass through ExplodeDelay.
    explode = true;
    if (Manager::SoundManager* sm = Manager::SoundManager::Instance.Get()) sm->PlaySfx(Sfx::TntExplosion, 1);
    if (_animator) _animator->SetEnabled(true);
    if (cube) cube->SetActive(false);
    // Off before the query below; should the query still return this block, its raised explode
    // flag keeps it from being scheduled again.
    if (_collider) _collider->SetEnabled(false);
    Utils::Vibration::Vibrate(250);
    if (Utils::CameraShake* shake = Utils::CameraShake::Instance.Get()) shake->Shake(0.4f, 0.2f);

    const engine::Vector3 center = transform->position();
    // Held as refs because handling one hit may destroy the object of a later one, which then
    // reads as null and is skipped.
    std::vector<engine::Ref<engine::Collider>> caught;
    for (engine::Collider* c : engine::Physics::OverlapSphere(center, radius)) caught.emplace_back(c);
    bool result = false;
    for (const auto& ref : caught) {
        engine::Collider* c = ref.Get();
        if (!c) continue;
        engine::GameObject* g = c->gameObject;
        const std::string& tag = g->tag;
        if (tag == "Enemy" || tag == "Civilian" || tag == "Player") {
            auto* character = g->GetComponent<Characters::Character>();
            if (!character) {
                engine::LogWarning("TNTBlock: " + g->PathName() + " is tagged " + tag + " but has no Character; skipped");
                continue;
            }
            // The old state is kept so that a figure already dead is not reported again, though it
            // is still thrown and still makes the result true.
            const bool wasDead = character->isDead;
            character->isDead = true;
            character->killedByBomb = true;
            if (!wasDead)
                if (Manager::GameManager* gm = Manager::GameManager::Instance.Get()) gm->OnKillCharacter(character);
            character->SetAffectedByExplosion(2 * force, center, radius);
            result = true;
        } else if (tag == "TNTBlock") {
            auto* other = g->GetComponent<TNTBlock>();
            if (!other) {
                engine::LogWarning("TNTBlock: " + g->PathName() + " is tagged TNTBlock but has no TNTBlock; skipped");
                continue;
            }
            // ExplodeDelay raises the flag at once, so two blasts 0.1 s apart that both reach this
            // neighbour schedule it only once.
            if (!other->explode) other->ExplodeDelay(kChainDelay).Forget();
        } else if (tag == "MetalBlock") {
            if (auto* rb = g->GetComponent<engine::Rigidbody>()) rb->AddExplosionForce(kMetalBlockForce, center, radius);
        } else if (tag != "Hookdisc") {
            if (auto* rb = g->GetComponent<engine::Rigidbody>()) rb->AddExplosionForce(force, center, radius);
        }
    }
    Destroy().Forget();
    return result;
}

// The object stays active during the wait so that its animator can run; it may be destroyed
// meanwhile, hence the test.
engine::Task<> TNTBlock::Destroy() {
    co_await engine::Delay(1.0);
    if (gameObject) gameObject->SetActive(false);
}

}  // namespace Blocks
