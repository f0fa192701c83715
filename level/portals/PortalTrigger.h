#pragma once
// What has come inside a portal's trigger since the portal last looked. A rocket flies on a body whose
// only collider is a trigger, and the physics layer reports no trigger enter between two triggers, so a
// portal looks for newcomers itself once a frame; a metal block is found the same way, so that both
// kinds of entry follow one rule. The trigger is a capsule (the portal's ring laid along its axis).
// A long frame runs several physics steps, in which a fast rocket can cross the capsule completely:
// the bodies near the portal are remembered from frame to frame, and one whose way since the last
// frame ran through the capsule has entered too.
#include <cstdint>
#include <vector>

#include "engine/base/Object.h"
#include "engine/physics/CapsuleCollider.h"

namespace Blocks {

class PortalTrigger {
public:
    // How far from the capsule bodies are remembered: more than a rocket at full speed travels in the
    // most physics steps one frame runs (37.5 units a second for 8 steps of 1/60 s: 5 units).
    static constexpr float kWatchMargin = 6;

    // The colliders on a body that entered the capsule since the last look (walls never come in): those
    // inside now that were not inside then, in the order the physics queries return them, then those
    // that passed through it in between.
    std::vector<engine::Ref<engine::Collider>> Entered(const engine::CapsuleCollider& trigger);
    // Ends the look: remembers where the bodies near the capsule are, once the portal has moved what
    // it sends away.
    void Remember(const engine::CapsuleCollider& trigger);

    // A portal that moves a body to its exit says so: the body's way since any portal last looked is a
    // jump, not a flight through what lies between (a rocket sent past a clone portal is not cloned by
    // the jump, only when it really flies in).
    static void Jumped(engine::GameObject* body);

    // The capsule as sphere queries see it: a world segment and a world radius.
    static void Segment(const engine::CapsuleCollider& trigger, engine::Vector3& a, engine::Vector3& b, float& radius);
    // The shortest distance between the segments pq and ab.
    static float SegmentDistance(const engine::Vector3& p, const engine::Vector3& q, const engine::Vector3& a, const engine::Vector3& b);

private:
    struct Seen {
        engine::Ref<engine::Collider> collider;
        engine::Vector3 position;
        uint64_t jumps = 0;  // how many jumps had been told when it was seen
    };
    std::vector<engine::Ref<engine::Collider>> _inside;
    std::vector<Seen> _near;
};

}  // namespace Blocks
