/*
 * Sends rockets and metal blocks that enter the capsule to the exit point, keeping their speed but
 * giving them a new direction. Update finds the newcomers and Enter sorts them: a rocket jumps
 * within the same call, while a block is handed to SendBlock, which shrinks, moves and regrows it
 * over several frames. Both paths report the jump to PortalTrigger.
 */
#include "level/portals/Teleport.h"

#include "engine/base/Log.h"
#include "engine/physics/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/tween/Tweens.h"
#include "level/blocks/MetalBlock.h"
#include "level/portals/Leaving.h"
#include "level/weapons/Rocket.h"

namespace Blocks {

engine::Vector3 Teleport::ExitDirection(const engine::Vector3& objectUp, const engine::Vector3& portalUp,
                                        const engine::Vector3& exitUp) {
    const float a = engine::Angle(objectUp, portalUp);
    // With a = 90 and exitUp (0,1,0) the result is (−1,0,0). Callers multiply it by the negated
    // speed, so at speed 10 the object leaves with (10,0,0).
    return engine::Euler(0, 0, a) * exitUp;
}

void Teleport::Awake() {
    _trigger = GetComponent<engine::CapsuleCollider>();
    if (!_trigger) engine::LogWarning("Teleport: " + gameObject->PathName() + " has no capsule trigger; nothing goes through it");
}

void Teleport::Update() {
    engine::CapsuleCollider* trigger = _trigger.Get();
    if (!trigger || !trigger->enabled()) return;
    for (const auto& c : _watch.Entered(*trigger))
        if (engine::Collider* other = c.Get()) Enter(other);
    _watch.Remember(*trigger);
}

void Teleport::Enter(engine::Collider* other) {
    if (!other) return;
    engine::GameObject* g = other->gameObject;
    auto* rocket = g->GetComponent<Weapons::Rocket>();
    auto* block = rocket ? nullptr : g->GetComponent<MetalBlock>();
    // While _blockShrink is set further blocks are ignored, but rockets still pass.
    if (!rocket && (!block || _blockShrink)) return;
    engine::Transform* exit = target.Get();
    if (!exit) {
        engine::LogWarning("Teleport: " + gameObject->PathName() + " has no exit point; " + g->PathName() + " passes through");
        return;
    }
    // Taken before anything moves, from the object's orientation at entry.
    const engine::Vector3 dir = ExitDirection(g->transform->up(), transform->up(), exit->up());

    if (rocket) {
        // Moved while hidden, so that the rocket wakes at the exit and its flight is not traced across
        // the jump; its body keeps its velocity while it is switched off.
        rocket->PrepareToTeleport();
        rocket->transform->SetPosition(exit->position());
        g->SetActive(true);
        // Only the length of the old velocity is used; its direction is replaced.
        rocket->SetVelocity(dir * -glm::length(rocket->GetVelocity()));
        PortalTrigger::Jumped(g);
        return;
    }

    _blockShrink = true;
    SendBlock(block, dir).Forget();
}

engine::Task<> Teleport::SendBlock(engine::Ref<MetalBlock> ref, engine::Vector3 dir) {
    // Kept so that the block can regrow to its own size after the move.
    const engine::Vector3 scale = ref->transform->localScale();
    engine::Tweens::Scale(ref->transform, scale * kBlockShrinkScale, kBlockShrinkTime);
    co_await engine::Delay(kBlockShrinkTime);

    MetalBlock* block = ref.Get();
    if (!block || IsGoneOrLeaving(block->gameObject)) co_return;
    // The exit is looked up again because it may have gone during the wait.
    engine::Transform* exit = target.Get();
    if (!exit) co_return;
    block->transform->SetPosition(exit->position());
    PortalTrigger::Jumped(block->gameObject);
    engine::Tweens::Scale(block->transform, scale, kBlockShrinkTime);
    // The direction dates from entry, but the speed is read now, after the shrink. The growth is
    // not awaited, so the block flies off while still growing.
    block->SetVelocity(dir * -glm::length(block->GetVelocity()));
}

}  // namespace Blocks
