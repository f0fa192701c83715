#pragma once

namespace engine {

// How a vector given to AddForce acts on a body: a force or an acceleration over one step, or at once as
// an impulse or a change of velocity.
enum class ForceMode { Force = 0, Acceleration = 5, Impulse = 1, VelocityChange = 2 };

}  // namespace engine
