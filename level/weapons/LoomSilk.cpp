/*
 * Both overrides throw std::logic_error at once, and Shoot ignores the position and aim it is
 * given.
 */
#include "level/weapons/LoomSilk.h"

#include <stdexcept>

namespace Weapons {

void LoomSilk::Shoot(engine::Vector2, engine::Vector2) { throw std::logic_error("LoomSilk.Shoot is not implemented"); }
void LoomSilk::DestroyByLaser() { throw std::logic_error("LoomSilk.DestroyByLaser is not implemented"); }

}  // namespace Weapons
