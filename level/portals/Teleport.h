#pragma once
// A trigger portal that sends what enters it out of its exit point. A rocket jumps in the frame it
// enters, keeping its speed; the first metal block to enter shrinks to half its size over 0.15 s,
// reappears at the exit and grows back. The way out follows from the angle between the entering
// object's up axis and the portal's: head-on against the portal's up axis (180 degrees) leaves along
// the exit's up axis, along it (0 degrees) against it; the angle carries no side, so both sides of the
// portal's axis leave the same way.
#include "engine/base/MathEx.h"
#include "engine/async/Coroutine.h"
#include "engine/scene/Component.h"
#include "level/portals/PortalTrigger.h"
#include "engine/scene/Transform.h"

namespace Blocks {

class MetalBlock;

class Teleport : public engine::Component {
public:
    // The exit point: objects reappear at its position; its up axis is the base of the way out.
    engine::Ref<engine::Transform> target;

    // Seconds a metal block takes to shrink, and again to grow back at the exit.
    static constexpr float kBlockShrinkTime = 0.15f;
    static constexpr float kBlockShrinkScale = 0.5f;

    void Awake() override;
    // Acts on what has come inside its trigger since the last frame.
    void Update() override;

    // The direction an object is sent off against (its velocity becomes dir × −speed): the exit's up
    // axis turned about the world z axis by the unsigned angle between the object's up axis and the
    // portal's.
    static engine::Vector3 ExitDirection(const engine::Vector3& objectUp, const engine::Vector3& portalUp,
                                         const engine::Vector3& exitUp);

    // Set by the first metal block this portal takes, for good: it moves one metal block in its life.
    bool blockShrink() const { return _blockShrink; }

private:
    // Another collider has entered the trigger.
    void Enter(engine::Collider* other);
    engine::Task<> SendBlock(engine::Ref<MetalBlock> block, engine::Vector3 dir);

    bool _blockShrink = false;
    engine::Ref<engine::CapsuleCollider> _trigger;
    PortalTrigger _watch;
};

}  // namespace Blocks
