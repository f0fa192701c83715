#include "engine/physics/Joint.h"

#include <btBulletDynamicsCommon.h>

#include "engine/physics/PhysicsWorld.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() {
    if (live_) PhysicsWorld::Get().JointOff(this);
}

void Joint::OnEnable() {
    settingsChanged_ = false;  // it starts acting from its settings as they are
    PhysicsWorld::Get().JointOn(this);
}
void Joint::OnDisable() {
    if (live_) PhysicsWorld::Get().JointOff(this);
}

void Joint::OnSettingChanged() {
    settingsChanged_ = true;
    PhysicsWorld::Get().QueueJoint(this);
}

}  // namespace engine
