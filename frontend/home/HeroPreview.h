#pragma once
// A hero standing on the home screen: idle, dressed in the skin the carousel settles on, and now and
// then showing off (each hero class runs its own loop). The home manager shows one at a time and tells
// the shown hero by `hero`; the background manager reads it too.
#include <string>
#include <vector>

#include "core/Enums.h"
#include "engine/anim/Animator.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/render/Renderer.h"
#include "engine/scene/GameObject.h"

namespace Characters {

class HeroPreview : public engine::Behaviour {
public:
    // The controller's clip that a picked cool pose replaces.
    static inline const std::string kCoolSlot = "Cool1";

    // Root of the model's ragdoll bones (set in the template).
    engine::Ref<engine::GameObject> ragDollRig;
    // The hero this preview shows (set in the template; matches the class).
    ::Hero hero = ::Hero::Duskhand;
    // Taken when the preview wakes: every active renderer on it or below, and the first active animator.
    std::vector<engine::Ref<engine::Renderer>> _renderers;
    engine::Ref<engine::Animator> Animator;

    void Awake() override;

    // Dresses the model in skin `id` of this preview's hero; an id the character data does not list for
    // that hero changes nothing.
    void UseSkin(int id);

protected:
    HeroPreview() = default;

    // Bones under the rig stop colliding and stop simulating (active objects only).
    void RagDollOff();
    // One cool pose picked at random from the character data's IsCool clips, held for that clip's length.
    // Skipped, with a warning, when there is no animator to play it or no clip to pick.
    engine::Task<> SetRandomCoolAnimation();
};

}  // namespace Characters
