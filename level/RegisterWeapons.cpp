/*
 * Registers the aiming, projectile, effect and block components with the field keys that files may
 * set on them. The using directives inside the function let the later registrations use short
 * class names, and each applies only from its own line on. A component listed without fields can
 * be attached by a file, but has no keys of its own here.
 */
#include "level/RegisterWeapons.h"

#include "engine/scene/Registry.h"
#include "level/AimController.h"
#include "level/RegisterRocket.h"
#include "level/VfxManager.h"
#include "level/blocks/BreakableBlock.h"
#include "level/blocks/ChainLink.h"
#include "level/blocks/CollisionPlace.h"
#include "level/blocks/DestroyableBlock.h"
#include "level/blocks/FallPlace.h"
#include "level/blocks/ImpalingBlock.h"
#include "level/blocks/MetalBlock.h"
#include "level/blocks/MovableBlock.h"
#include "level/blocks/NormalBlock.h"
#include "level/blocks/RotatableBlock.h"
#include "level/blocks/TNTBlock.h"
#include "level/weapons/Hookdisc.h"
#include "level/weapons/Laser.h"
#include "level/weapons/LoomSilk.h"
#include "level/weapons/Weapon.h"

void RegisterWeaponComponents() {
    engine::Reflect<AimController>("AimController")
        .Field("lineRenderer", &AimController::lineRenderer)
        .Field("aimPoint", &AimController::aimPoint)
        .Field("aimArrow", &AimController::aimArrow)
        .Field("hookdiscPrefab", &AimController::hookdiscPrefab)
        .Field("rocketPrefab", &AimController::rocketPrefab);

    using namespace Weapons;
    // Registered ahead of the projectile types that name it in Base. Of those below, Hookdisc adds
    // fields of its own, while Laser and LoomSilk add none.
    engine::Reflect<Weapon>("Weapon");
    engine::Reflect<Hookdisc>("Hookdisc")
        .Base<Weapon>()
        .Field("maxBouncingCount", &Hookdisc::maxBouncingCount)
        .Field("force", &Hookdisc::force);
    engine::Reflect<Laser>("Laser").Base<Weapon>();
    engine::Reflect<LoomSilk>("LoomSilk").Base<Weapon>();
    // The rocket has a separate function because its sprite is drawn there as well. It also names
    // Weapon as its base, so the call belongs after that registration.
    RegisterRocketComponents();

    using Manager::VfxManager;
    engine::Reflect<VfxManager>("VfxManager")
        .Field("bloodEffect", &VfxManager::bloodEffect)
        .Field("deadEffect", &VfxManager::deadEffect)
        .Field("smokeEffect", &VfxManager::smokeEffect)
        .Field("electricEffect", &VfxManager::electricEffect);

    using namespace Blocks;
    // Keys are listed per component, so force here and force on Hookdisc are separate settings.
    engine::Reflect<TNTBlock>("TNTBlock")
        .Field("cube", &TNTBlock::cube)
        .Field("radius", &TNTBlock::radius)
        .Field("force", &TNTBlock::force);
    engine::Reflect<BreakableBlock>("BreakableBlock");
    engine::Reflect<ChainLink>("ChainLink");
    engine::Reflect<CollisionPlace>("CollisionPlace");
    engine::Reflect<MetalBlock>("MetalBlock");
    // Takes a list of positions besides its speed, whereas RotatableBlock below has only a speed.
    engine::Reflect<MovableBlock>("MovableBlock").Field("positions", &MovableBlock::positions).Field("speed", &MovableBlock::speed);
    engine::Reflect<RotatableBlock>("RotatableBlock").Field("speed", &RotatableBlock::speed);
    engine::Reflect<NormalBlock>("NormalBlock");
    engine::Reflect<DestroyableBlock>("DestroyableBlock");
    engine::Reflect<FallPlace>("FallPlace");
    engine::Reflect<ImpalingBlock>("ImpalingBlock");
}
