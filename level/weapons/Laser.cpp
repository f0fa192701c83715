/*
 * Both operations throw std::logic_error, so calling either on a Laser launches and removes
 * nothing.
 */
#include "level/weapons/Laser.h"

#include <stdexcept>

namespace Weapons {

void Laser::Shoot(engine::Vector2, engine::Vector2) { throw std::logic_error("Laser.Shoot is not implemented"); }
void Laser::DestroyByLaser() { throw std::logic_error("Laser.DestroyByLaser is not implemented"); }

}  // namespace Weapons
