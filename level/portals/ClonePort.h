#pragma once
// A trigger portal that lets a rocket pass and makes two more from it: 0.05 s after the rocket entered,
// a clone at the entry point with the entry velocity turned by −15 degrees about the world z axis
// (clockwise on screen); 0.05 s later, a clone where the rocket was at the first clone's moment, with
// its velocity then turned by +15 degrees. Clones pass through clone portals untouched, so they never
// make clones of their own.
#include "engine/base/MathEx.h"
#include "engine/async/Coroutine.h"
#include "engine/scene/Component.h"
#include "level/portals/PortalTrigger.h"
#include "engine/scene/Template.h"

namespace Weapons {
class Rocket;
}

namespace Blocks {

class ClonePort : public engine::Component {
public:
    // The rocket template each clone is made from: a rocket whose rigid body takes a velocity.
    engine::Prefab clonePrefab;

    // Seconds from the rocket's entry to the first clone, and from the first clone to the second.
    static constexpr double kCloneDelay = 0.05;
    // Degrees the clones' velocities are turned about the world z axis (the first by −, the second by +).
    static constexpr float kCloneAngle = 15;

    void Awake() override;
    // Acts on what has come inside its trigger since the last frame.
    void Update() override;

private:
    // Another collider has entered the trigger.
    void Enter(engine::Collider* other);
    engine::Task<> MakeClones(engine::Ref<Weapons::Rocket> rocket);
    // A clone of the template as a child of this portal, at pos, flagged as a clone, with the velocity
    // turned by `angle` degrees about the world z axis.
    void CloneRocket(engine::Vector3 pos, engine::Vector3 velocity, float angle);
    engine::Ref<engine::CapsuleCollider> _trigger;
    PortalTrigger _watch;
};

}  // namespace Blocks
