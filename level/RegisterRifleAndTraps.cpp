/*
 * Registers the rifle and the laser trap, then draws their textures and stores them under name
 * constants owned by the two classes, so the keys are defined in one place. Both textures are
 * drawn each time the function runs.
 */
#include "level/RegisterRifleAndTraps.h"

#include "engine/render/Texture2D.h"
#include "engine/scene/Registry.h"
#include "level/traps/LaserTrap.h"
#include "level/weapons/SniperRifle.h"

void RegisterRifleAndTrapComponents() {
    engine::Reflect<Weapons::SniperRifle>("SniperRifle");
    using Blocks::LaserTrap;
    engine::Reflect<LaserTrap>("LaserTrap")
        .Field("cycle", &LaserTrap::cycle)
        .Field("lineRenderer", &LaserTrap::lineRenderer)
        .Field("laserStart", &LaserTrap::laserStart)
        .Field("laserEnd", &LaserTrap::laserEnd);

    engine::Texture2D::Register(LaserTrap::kBeamTexture, LaserTrap::DrawBeamTexture());
    engine::Texture2D::Register(Weapons::SniperRifle::kScopeTexture, Weapons::SniperRifle::DrawScopeTexture());
}
