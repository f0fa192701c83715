#pragma once
// The base of every projectile in the aim controller's pool: each is made inactive, handed out once
// and launched by its hero.
#include "engine/async/Behaviour.h"
#include "engine/base/MathEx.h"

namespace Weapons {

class Weapon : public engine::Behaviour {
public:
    // Index in the pool (0, 1, 2, ...); a figure remembers the id of the disc that killed it.
    int id = 0;
    // Set when launched, never cleared: the pool hands out each projectile once.
    bool isUsed = false;

    // pos: where it leaves (world x, y); target: what the kind reads as its aim (a disc: the unit direction).
    virtual void Shoot(engine::Vector2 pos, engine::Vector2 target) = 0;
    // A laser trap's ray met the projectile.
    virtual void DestroyByLaser() = 0;
};

}  // namespace Weapons
