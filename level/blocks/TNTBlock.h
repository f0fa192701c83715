#pragma once
// The explosive block. Set off, it hides its cube and collider, kills every figure within its radius,
// sets off the explosive blocks within it 0.2 s later, pushes every other body within it, and switches
// its object off one second after the blast.
#include "engine/anim/Animator.h"
#include "engine/async/Behaviour.h"
#include "engine/async/Coroutine.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"

namespace Blocks {

class TNTBlock : public engine::Behaviour {
public:
    engine::Ref<engine::GameObject> cube;
    float radius = 5;
    // Ordinary bodies get this; figures twice this; metal blocks a fixed 10000.
    float force = 1000;
    // Set off (at once by a delayed start); callers that honour it test it before scheduling a blast.
    bool explode = false;

    void Awake() override;

    // Sets `explode` at once, then blows up after `time` seconds of game time. Start and forget.
    engine::Task<> ExplodeDelay(float time);
    // The blast, now. True when it caught at least one figure (dead or alive).
    bool Explode();

private:
    engine::Task<> Destroy();

    engine::Ref<engine::Animator> _animator;
    engine::Ref<engine::Collider> _collider;
};

}  // namespace Blocks
