/*
 * Enters a joint into PhysicsWorld when enabled, and takes it out on disable or destruction if it
 * is live.
 */
#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
    if (live_) PhysicsWorld::Get().JointOff(this);
}

void Joint::OnEnable() { PhysicsWorld::Get().JointOn(this); }
void Joint::OnDisable() {
    if (live_) PhysicsWorld::Get().JointOff(this);
}

}  // namespace engine
