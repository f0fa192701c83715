/*
 * Gives the playable heroes their shared skin, reactions, facing and aim-weight helpers. UseSkin
 * joins the saved record, which names the skin id, with the character data, which holds the
 * materials, and leaves the template's look when either is absent. The derived heroes call it from
 * Start and use Unit and TweenWeight in their aiming and firing.
 */
#include "level/characters/Hero.h"

#include <cstdint>

#include "core/GlobalVariable.h"
#include "core/SoundManager.h"
#include "core/Util.h"
#include "engine/anim/AimIK.h"
#include "engine/base/Log.h"
#include "engine/tween/Tweens.h"
#include "level/CharacterManager.h"

namespace Characters {

namespace {

void PlaySound(Sfx sfx) {
    if (Manager::SoundManager* sound = Manager::SoundManager::Instance.Get()) sound->PlaySfx(sfx, 1.0f);
}

}  // namespace

void Hero::UseSkin() {
    const HeroGameData* record = Utils::Util::GetCurrentHeroGameData();
    if (!record) return;
    Manager::CharacterManager* manager = Manager::CharacterManager::Instance.Get();
    if (!manager || !manager->characterData) {
        engine::LogWarning("Hero " + gameObject->name + ": no character data; the skin is left as it is");
        return;
    }
    // The leading :: picks the global enum; inside this namespace plain Hero is the class.
    const ::Hero selected = GlobalVariable::GameData.SelectedHero;
    const int32_t skinId = record->CurrentSkinId;
    const Manager::HeroData* entry = nullptr;
    // Hero and id must both match, and the first such entry is taken.
    for (const Manager::HeroData& h : manager->characterData->heroData)
        if (h.hero == selected && static_cast<int64_t>(h.id) == static_cast<int64_t>(skinId)) {
            entry = &h;
            break;
        }
    if (!entry) {
        // Ids come from the saved record; one that names no skin leaves the template's look.
        engine::LogWarning("Hero " + gameObject->name + ": no skin " + std::to_string(skinId) + " for " + ToString(selected));
        return;
    }
    for (auto& ref : Renderers) {
        engine::Renderer* r = ref.Get();
        if (!r) continue;
        const std::string& name = r->gameObject->name;
        // Some parts are dressed by object name: the heads and the cannon look the same skin id up
        // in their own lists and keep their material when it is not there, while the pistol is
        // never touched. Renaming one of these objects would give it the body material.
        if (name == "headCAm") {
            if (const Manager::HeroData* head = manager->GetLensheadHeadById(skinId)) r->sharedMaterial = head->material;
        } else if (name == "speaker_02_geo") {
            if (const Manager::HeroData* head = manager->GetHornheadHeadById(skinId)) r->sharedMaterial = head->material;
        } else if (name == "arm_cannon") {
            if (const Manager::HeroData* canon = manager->GetHornheadCanonById(skinId)) r->sharedMaterial = canon->material;
        } else if (name == "pistol") {
            continue;
        } else {
            r->sharedMaterial = entry->material;
        }
    }
}

void Hero::Angry() {
    // A limp figure is left to its ragdoll: no pose and no sound.
    if (RagDollOn) return;
    SetAnimation(CharacterAnimation::IsAngry);
    PlaySound(Sfx::HeroAngry);
}

void Hero::Happy() {
    if (RagDollOn) return;
    SetAnimation(CharacterAnimation::IsHappy);
    PlaySound(Sfx::HeroHappy);
}

void Hero::Flip(bool value) {
    flip = value;
    // The rotation is absolute, not a turn added to the present one, so Flip(true) twice still
    // faces the same side.
    transform->SetRotation(value ? engine::Euler(0.0f, 180.0f, 0.0f) : engine::Identity());
}

void Hero::SetDefaultAnimation() { SetAnimation(CharacterAnimation::IsIdle); }

engine::Vector2 Hero::Unit(const engine::Vector2& v) {
    const float len = glm::length(v);
    // The threshold prevents a division by zero: (3, 4) gives (0.6, 0.8), while two coinciding
    // points give (0, 0) and so no direction.
    return len > 0.00001f ? v / len : engine::Vector2(0, 0);
}

engine::Tween Hero::TweenWeight(engine::AimIK* ik, float to, float duration) {
    // The tween can outlast the component, so both callbacks hold a Ref and test it instead of
    // keeping the raw pointer.
    engine::Ref<engine::AimIK> ref = ik;
    return engine::Tweens::To(
        ik, [ref] { return ref ? ref->positionWeight : 0.0f; },
        [ref](float w) {
            if (ref) ref->positionWeight = w;
        },
        to, duration);
}

}  // namespace Characters
