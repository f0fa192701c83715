/*
 * Turns the contacts of one limb into effects on the whole figure. The death flags and the thud
 * flag live on the figure, not the limb, so all its limbs share them and whichever touches first
 * settles the matter for the others.
 */
#include "level/characters/BodyPart.h"

#include "core/SoundManager.h"
#include "engine/base/Log.h"
#include "level/GameManager.h"
#include "level/blocks/FallPlace.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/Character.h"

namespace Characters {

void BodyPart::Awake() { _rigidbody = GetComponent<engine::Rigidbody>(); }

void BodyPart::OnCollisionEnter(const engine::Collision& collision) {
    if (!collision.collider) return;
    Character* figure = character.Get();
    if (!figure) {
        engine::LogWarning("BodyPart " + gameObject->PathName() + ": belongs to no figure; contact skipped");
        return;
    }
    engine::GameObject* other = collision.collider->gameObject;

    if (other->CompareTag("RestrictedArea")) {
        if (figure->isDead) return;
        // Both flags go up before the report, so the game manager can read them and a second limb
        // entering the area returns early.
        figure->isDead = true;
        figure->killedByHit = true;
        if (Manager::GameManager* game = Manager::GameManager::Instance.Get()) game->OnKillCharacter(figure);
        else engine::LogWarning("BodyPart " + gameObject->PathName() + ": no game manager to report the death to");
    }

    if (other->CompareTag("TNTBlock")) {
        if (auto* tnt = other->GetComponent<Blocks::TNTBlock>()) {
            // The flag rises as soon as the delay starts, so several limbs striking the block
            // together set off one blast.
            if (!tnt->explode) tnt->ExplodeDelay(0.1f).Forget();
        } else {
            engine::LogWarning("BodyPart " + gameObject->PathName() + ": " + other->PathName() +
                               " is tagged TNTBlock but has no TNTBlock; skipped");
        }
    }

    // A limp but living figure makes no thud and does not use it up; if it dies later, its next
    // landing on such ground still sounds.
    if (other->CompareTag("Ground") && figure->isDead && other->GetComponent<Blocks::FallPlace>() && !figure->playedFallAndHitSfx) {
        if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(Sfx::CharacterHitGround, 1.0f);
        figure->playedFallAndHitSfx = true;
    }
}

}  // namespace Characters
