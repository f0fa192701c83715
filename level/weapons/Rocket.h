#pragma once
// Voltclad's rocket: launched by one impulse whose strength follows the aim's pull, it turns its nose
// along its flight, arms itself 0.1 s after it becomes active and explodes in the first frame after
// that in which it touches anything but itself, a portal or a disc. The blast bites a circle out of
// every destructible cube of the level, kills and dismembers the figures within 1.5 units, pushes metal
// blocks and sets off explosive blocks. A blast that kills nobody counts as a miss; a clone (made by a
// clone portal) never counts one.
#include "engine/anim/Animator.h"
#include <vector>

#include "engine/async/Coroutine.h"
#include "engine/base/Object.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/SpriteRenderer.h"
#include "engine/render/TrailRenderer.h"
#include "level/weapons/Weapon.h"

namespace Clipper {
class CircleClipper;
}

namespace Weapons {

class Rocket : public Weapon {
public:
    // Launch strength factor: the impulse is 0.3 × Force × the aim's (direction × force).
    static constexpr float Force = 25;
    // Blast radius.
    static constexpr float Radius = 1.5f;
    // Radius of the hole a blast cuts into a destructible cube.
    static constexpr float kClipRadius = 1.25f;
    // Seconds of active frames before the rocket explodes on contact.
    static constexpr float kArmTime = 0.1f;
    // Radius of the per-frame contact test.
    static constexpr float kContactRadius = 0.15f;
    // Seconds from the explosion until the rocket's object is hidden (its animation has played).
    static constexpr double kSelfDestructDelay = 1.725;
    // Force of the blast on the figures it catches, and on metal blocks.
    static constexpr float kCharacterForce = 3000;
    static constexpr float kMetalBlockForce = 10000;

    // Set on rockets made by a clone portal.
    bool isClone = false;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void Update() override;

    void Shoot(engine::Vector2 pos, engine::Vector2 target) override;
    // A laser's ray met the rocket: it explodes at once, armed or not.
    void DestroyByLaser() override;
    virtual void Explode();

    // The teleport portal's hooks: hidden (trail cleared) until the portal shows it at its exit; the
    // rigid body's velocity read and written across the jump.
    void PrepareToTeleport();
    engine::Vector3 GetVelocity() const;
    void SetVelocity(const engine::Vector3& v);

    // The slot of a figure's dismemberment: 5 close to the blast down to 1 beyond its radius.
    static int DismemberSlot(float distance);

    // Read by tests and the portals.
    bool exploded() const { return _explode; }
    float timer() const { return _timer; }
    // The latest blast killed somebody.
    bool hasKilled() const { return _hasKilled; }
    // The explosion variant the latest blast chose (1 to 3), 0 before any.
    int explosionVariant() const { return _explosionVariant; }

private:
    // The colliders within the contact sphere, its own left out.
    std::vector<engine::Collider*> Touching() const;
    void Hide();
    void ClearTrail();
    void Miss();
    void ClipCubes();
    engine::Task<> SelfDestruct();

    engine::Ref<engine::Rigidbody> _rigidbody;
    engine::Ref<engine::Collider> _collider;
    engine::Ref<engine::TrailRenderer> _trailRenderer;
    engine::Ref<engine::SpriteRenderer> _spriteRenderer;
    engine::Ref<engine::Animator> _animator;
    engine::Ref<Clipper::CircleClipper> _circleClipper;
    bool _explode = false;
    float _timer = 0;
    // Where the rocket was at the end of its previous frame (traced to its position now).
    engine::Vector3 _lastPosition{0, 0, 0};
    bool _hasKilled = false;
    int _explosionVariant = 0;
};

}  // namespace Weapons
