#pragma once
// What a contact handler learns about the other side. Taken right after the physics step; the pointers
// are valid for the duration of the call (keep a Ref to hold on to them).
#include "engine/base/MathEx.h"

namespace engine {

class Collider;
class GameObject;
class Rigidbody;
class Transform;

struct Collision {
    Collider* collider = nullptr;      // the other collider
    GameObject* gameObject = nullptr;  // its object
    Transform* transform = nullptr;
    Rigidbody* rigidbody = nullptr;    // its body, or null for a static collider
    Vector3 otherVelocity{0, 0, 0};    // the other body's velocity after the step (zero without a body;
                                       // a ricochet body: the velocity it struck with)
    Vector3 relativeVelocity{0, 0, 0}; // this body's velocity minus the other's, after the step (a body
                                       // under the ricochet rule counts the velocity it struck with)
    Vector3 point{0, 0, 0};            // deepest contact point, world space
    Vector3 normal{0, 0, 0};           // contact normal, pointing from the other collider toward this one
};

}  // namespace engine
