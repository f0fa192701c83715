#pragma once
// What has come inside a portal's trigger since the portal last looked. A rocket flies on a body whose
// only collider is a trigger, and the physics layer reports no trigger enter between two triggers, so a
// portal looks for newcomers itself once a frame; a metal block is found the same way, so that both
// kinds of entry follow one rule. The trigger is a capsule (the portal's ring laid along its axis).
#include <vector>

#include "engine/base/Object.h"
#include "engine/physics/CapsuleCollider.h"

namespace Blocks {

class PortalTrigger {
public:
    // The colliders inside the capsule now that were not inside at the previous call, the capsule itself
    // left out, in the order the physics queries return them.
    std::vector<engine::Ref<engine::Collider>> Entered(const engine::CapsuleCollider& trigger);

    // The capsule as sphere queries see it: a world segment and a world radius.
    static void Segment(const engine::CapsuleCollider& trigger, engine::Vector3& a, engine::Vector3& b, float& radius);

private:
    std::vector<engine::Ref<engine::Collider>> _inside;
};

}  // namespace Blocks
