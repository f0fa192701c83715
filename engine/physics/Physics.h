#pragma once
// Scene queries and the physics step. One world holds every loaded scene; it steps at
// Time::fixedDeltaTime() from an accumulator on scaled time (at most kMaxStepsPerFrame steps a frame).
// Queries see every change made by code so far in the frame (moved transforms, switched colliders).
#include <limits>
#include <vector>

#include "engine/physics/RaycastHit.h"

namespace engine {

class Collider;

enum class QueryTriggers { Collide, Ignore };

class Physics {
public:
    static constexpr int kMaxStepsPerFrame = 8;
    static constexpr float kInfinity = std::numeric_limits<float>::infinity();

    // The closest hit along the ray; a collider that contains the origin is never hit.
    static bool Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance = kInfinity,
                        QueryTriggers triggers = QueryTriggers::Collide);
    static bool Raycast(const Vector3& origin, const Vector3& direction, float maxDistance = kInfinity,
                        QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider along the ray, one hit each, nearest first. A zero direction gives nothing.
    static std::vector<RaycastHit> RaycastAll(const Vector3& origin, const Vector3& direction,
                                              float maxDistance = kInfinity,
                                              QueryTriggers triggers = QueryTriggers::Collide);
    // Whether `collider` is among RaycastAll's hits for the same ray (the same answer, and the same sync
    // of what moved), found by testing that collider alone instead of the whole world.
    static bool RaycastMeets(const Collider& collider, const Vector3& origin, const Vector3& direction,
                             float maxDistance = kInfinity, QueryTriggers triggers = QueryTriggers::Collide);
    // Every collider touching or inside the sphere, once each, oldest collider first.
    static std::vector<Collider*> OverlapSphere(const Vector3& center, float radius,
                                                QueryTriggers triggers = QueryTriggers::Collide);
    // The same, for colliders on a body only (its own shapes and the triggers riding on it): walls and
    // other static colliders are never tested, which is what makes it cheap in a crowded level.
    static std::vector<Collider*> OverlapSphereBodies(const Vector3& center, float radius,
                                                      QueryTriggers triggers = QueryTriggers::Collide);
    // The colliders on a body whose bounding boxes reach into the sphere's box, oldest first: a broad
    // look (no shape is tested), for watching what comes near.
    static std::vector<Collider*> BodiesNear(const Vector3& center, float radius);

    static Vector3 gravity();
    static void SetGravity(const Vector3& g);

    // Plugs the step into the frame (idempotent).
    static void Install();
    // Runs the fixed steps due for `scaledSeconds` of game time (what the frame hook does each frame).
    static void Simulate(float scaledSeconds);
    // Forgets the step backlog and contact memory and restores the default gravity (tests).
    static void Reset();

private:
    static std::vector<Collider*> Overlap(const Vector3& center, float radius, QueryTriggers triggers, int mask);
};

}  // namespace engine
