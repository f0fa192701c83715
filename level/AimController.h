#pragma once
// Turns one-finger dragging into shots: while the pointer is held it places the aim point and the aim
// line (at z −9), keeps the hero's aim target (the aim-point clone, at z 0) on the aim point, turns the
// hero toward the aim and raises OnAimEvent; on release it hands the next unfired projectile to the
// hero. It also owns the level's projectile pool (an object pool: one inactive projectile per shot).
// The controller stands at the world origin, unrotated and unscaled, so it writes world coordinates
// into the local positions of its children.
#include <vector>

#include "engine/async/Behaviour.h"
#include "engine/base/Event.h"
#include "engine/base/MathEx.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Template.h"
#include "level/weapons/Weapon.h"

namespace Characters {
class Hero;
}  // namespace Characters

class AimController : public engine::Behaviour {
public:
    // from: the hand point (z −9); to: the far end of the aim line.
    using OnAim = engine::Event<engine::Vector3, engine::Vector3>;

    static inline engine::Ref<AimController> Instance;

    engine::Ref<engine::LineRenderer> lineRenderer;
    engine::Ref<engine::GameObject> aimPoint;
    engine::Ref<engine::GameObject> aimArrow;
    engine::Prefab hookdiscPrefab;
    engine::Prefab rocketPrefab;

    OnAim OnAimEvent;
    // Aiming allowed (the level manager, the game manager and the rifle switch it).
    bool active = false;

    void Awake() override;
    void Update() override;

    void DisableAim();
    // Rebuilds the pool: one inactive projectile per shot of the loaded level, ids 0, 1, 2, ...
    void GenerateWeapons();
    // Appends `number` projectiles, their ids continuing from the pool's size.
    void AddWeapons(int number);
    // Destroys the pool and the aim-point clone.
    void DestroyWeapons();

    // Read by tests and the state dump.
    const std::vector<engine::Ref<Weapons::Weapon>>& weapons() const { return _weapons; }
    bool isHolding() const { return _isHolding; }
    engine::Vector3 aimFrom() const { return _from; }
    engine::Vector3 aimTo() const { return _to; }
    engine::GameObject* aimPointClone() const { return _aimPointClone.Get(); }
    // The rocket hero's launch strength measured from the latest held frame.
    float force() const { return _force; }

private:
    engine::Prefab GetWeaponPrefab() const;
    Weapons::Weapon* GetWeapon() const;
    bool CheckAimAvailable() const;
    engine::GameObject* CloneAimPoint();
    void FlipHero(Characters::Hero* hero);
    void DuskhandAim();
    void VoltcladAim();
    void MakeWeapons(const engine::Prefab& prefab, int firstId, int count);
    // The pointer's screen position turned into a world point through the camera.
    engine::Vector3 PointerWorld() const;

    engine::Ref<engine::Camera> _camera;
    bool _isHolding = false;
    engine::Vector3 _from{0, 0, 0};
    engine::Vector3 _to{0, 0, 0};
    engine::Ref<engine::GameObject> _aimPointClone;
    float _force = 0;
    std::vector<engine::Ref<Weapons::Weapon>> _weapons;
};
