#pragma once
// Duskhand's disc: launched by one impulse, then left to the physics engine. Each contact is judged by
// the other collider's tag: it bounces on (counted), sticks, breaks a block or a chain link, sets off an
// explosive block or kills the figure it strikes. Every way of being spent without a kill reports one
// miss, so that the last shot always leads to an outcome check.
#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/TrailRenderer.h"
#include "level/weapons/Weapon.h"

namespace Characters {
class BodyPart;
class Character;
}  // namespace Characters

namespace Weapons {

class Hookdisc : public Weapon {
public:
    // Counted contacts (ground, metal, explosive block) the disc survives; the next one spends it.
    int maxBouncingCount = 10;
    // Launch strength: the impulse is 0.3 × force along the throw.
    float force = 200;

    void Awake() override;
    void Shoot(engine::Vector2 pos, engine::Vector2 target) override;
    void DestroyByLaser() override;
    void OnCollisionEnter(const engine::Collision& collision) override;

    int bouncingCount() const { return _bouncingCount; }
    // This flight killed somebody / reported its miss (tests and the state dump read them).
    bool hasKilled() const { return _hasKilled; }
    bool hasReportedMiss() const { return _hasReportedMiss; }

private:
    void CountBounce(const engine::Collision& collision, bool countsAsWall);
    void HitImpalingBlock(const engine::Collision& collision);
    void HitBody(const engine::Collision& collision);
    void HitBodyPart(const engine::Collision& collision);
    // Collider off, body kinematic, trail off.
    void DisablePhysic();
    void Hide();
    void ClearTrail();
    // Tells the game manager that this shot is spent without a kill (once per flight).
    void Miss();
    // Hidden for good: a flight that neither killed nor reported a miss reports one now.
    void Spent();
    engine::Task<> SelfDestruct();

    int _bouncingCount = 0;
    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::TrailRenderer> _trailRenderer;
    bool _playHitCharacterSfx = false;
    engine::Ref<Characters::BodyPart> _missByHitBodyPart;
    bool _hasKilled = false;
    bool _hasReportedMiss = false;
};

}  // namespace Weapons
