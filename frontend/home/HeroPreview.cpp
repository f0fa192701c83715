/*
 * Dresses and animates a hero model on the home screen. Awake collects the renderers and the
 * animator that the other methods work on, so it has to run before UseSkin or a pose can have an
 * effect. Skins and cool clips both come from CharacterManager's character data, and when that is
 * absent the model keeps its look and stays idle.
 */
#include "frontend/home/HeroPreview.h"

#include <cstdint>
#include <memory>

#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "level/CharacterManager.h"

namespace Characters {

// Clearing first keeps a repeated call from listing renderers twice. Parts inactive at this moment
// are not collected, so UseSkin will not dress them later.
void HeroPreview::Awake() {
    _renderers.clear();
    for (engine::Renderer* r : GetComponentsInChildren<engine::Renderer>()) _renderers.emplace_back(r);
    Animator = GetComponentInChildren<engine::Animator>();
}

void HeroPreview::UseSkin(int id) {
    Manager::CharacterManager* manager = Manager::CharacterManager::Instance.Get();
    if (!manager || !manager->characterData) {
        engine::LogWarning("HeroPreview " + gameObject->name + ": no character data; skin " + std::to_string(id) + " is not worn");
        return;
    }
    const Manager::HeroData* entry = nullptr;
    // The id alone is not enough, since heroes can share skin numbers; hero and id must both
    // match, and the first match wins.
    for (const Manager::HeroData& h : manager->characterData->heroData)
        if (h.hero == hero && static_cast<int64_t>(h.id) == static_cast<int64_t>(id)) {
            entry = &h;
            break;
        }
    if (!entry) return;
    for (auto& ref : _renderers) {
        engine::Renderer* r = ref.Get();
        if (!r) continue;
        const std::string& name = r->gameObject->name;
        // Parts are told apart by object name, so renaming one in the model changes its material.
        // The head and cannon parts look up their own entry by the same id, and keep their present
        // material if there is none.
        if (name == "headCAm") {
            if (const Manager::HeroData* head = manager->GetLensheadHeadById(id)) r->sharedMaterial = head->material;
        } else if (name == "speaker_02_geo") {
            if (const Manager::HeroData* head = manager->GetHornheadHeadById(id)) r->sharedMaterial = head->material;
        } else if (name == "arm_cannon") {
            // The pistol keeps its own material; other names not tested above take the skin's main
            // material.
            if (const Manager::HeroData* canon = manager->GetHornheadCanonById(id)) r->sharedMaterial = canon->material;
        } else if (name != "pistol") {
            r->sharedMaterial = entry->material;
        }
    }
}

void HeroPreview::RagDollOff() {
    engine::GameObject* rig = ragDollRig.Get();
    if (!rig) {
        engine::LogWarning("HeroPreview " + gameObject->name + ": no ragdoll rig to switch off");
        return;
    }
    for (engine::Collider* c : rig->GetComponentsInChildren<engine::Collider>()) c->SetEnabled(false);
    // Kinematic bodies ignore forces and gravity, so the animator alone moves the bones.
    for (engine::Rigidbody* rb : rig->GetComponentsInChildren<engine::Rigidbody>()) rb->isKinematic = true;
}

// Returning early ends only this pose; a caller's loop carries on to its next wait.
engine::Task<> HeroPreview::SetRandomCoolAnimation() {
    if (!Animator) co_return;
    Manager::CharacterManager* manager = Manager::CharacterManager::Instance.Get();
    std::vector<std::shared_ptr<engine::AnimationClip>> cool;
    if (manager && manager->characterData)
        for (const Manager::CharacterAnimationData& a : manager->characterData->heroAnimationData)
            if (a.type == CharacterAnimation::IsCool && a.clip) cool.push_back(a.clip);
    if (cool.empty()) {
        // Nothing to pick from: the preview stays idle rather than index an empty list.
        engine::LogWarning("HeroPreview " + gameObject->name + ": no IsCool clips in the character data; the cool pose is skipped");
        co_return;
    }
    // Range leaves out its upper bound, so three clips give an index of 0, 1 or 2, and a single
    // clip gives 0.
    const auto& clip = cool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(cool.size())))];
    engine::Animator* animator = Animator.Get();
    // The override comes before GetClipLength below, so that the wait lasts as long as the picked
    // clip and not the one it replaces.
    animator->SetOverride(kCoolSlot, clip);
    animator->SetBool("IsIdle", false);
    animator->SetBool("IsCool", true);
    co_await engine::Delay(animator->GetClipLength(kCoolSlot));
    // The animator sits on a child, which may have gone meanwhile.
    if (engine::Animator* a = Animator.Get()) {
        a->SetBool("IsIdle", true);
        a->SetBool("IsCool", false);
    }
}

}  // namespace Characters
