#pragma once
// A limb of a figure's ragdoll. Its contact rules take over once the figure is limp: the restricted area
// kills the figure, an explosive block is set off, and a dead figure's first landing on marked ground thuds.
#include "engine/async/Behaviour.h"
#include "engine/base/Object.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"

namespace Characters {

class Character;

class BodyPart : public engine::Behaviour {
public:
    // The figure the limb belongs to; set by that figure when it wakes.
    engine::Ref<Character> character;
    engine::Ref<engine::Rigidbody> _rigidbody;

    void Awake() override;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

}  // namespace Characters
