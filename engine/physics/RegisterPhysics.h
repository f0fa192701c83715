#pragma once

namespace engine {

// Registers Rigidbody, the colliders and the joints with the component registry.
void RegisterPhysicsComponents();

}  // namespace engine
