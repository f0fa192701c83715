#pragma once
// A projectile kind that no hero fires yet: both operations refuse with a not-implemented error.
#include "level/weapons/Weapon.h"

namespace Weapons {

class LoomSilk : public Weapon {
public:
    void Shoot(engine::Vector2 pos, engine::Vector2 dir) override;
    void DestroyByLaser() override;
};

}  // namespace Weapons
