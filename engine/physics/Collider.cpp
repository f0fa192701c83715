/*
 * Tracks a collider's membership in the physics world and keeps its world-space box. Enabling and
 * disabling enter and leave that world directly, while transform, setting and shape changes raise
 * flags and queue the collider for a later sync. Each of these events first discards the kept box.
 */
#include "engine/physics/Collider.h"

#include <btBulletCollisionCommon.h>
#include <BulletDynamics/Dynamics/btRigidBody.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"

namespace engine {

Collider::Collider() = default;

Collider::~Collider() { ReleasePhysics(); }

void Collider::ReleasePhysics() {
    if (live_) PhysicsWorld::Get().ColliderOff(this);
}

Rigidbody* Collider::attachedRigidbody() const {
    // A live collider answers with its recorded body; one that is off has to search the hierarchy.
    if (live_) return owner_;
    if (!CanBePartOfBody() || !gameObject) return nullptr;
    return gameObject->GetComponentInParent<Rigidbody>();
}

btCollisionObject* Collider::carrier() const {
    if (!live_) return nullptr;
    if (isPart_) return owner_ ? owner_->body_.get() : nullptr;
    return object_.get();
}

// An inside point is its own closest point, giving distance 0; the tolerance also admits points up
// to 1e-6 outside.
bool Collider::Contains(const Vector3& p) const { return Distance(ClosestPoint(p), p) <= 1e-6f; }

Bounds Collider::bounds() const {
    // Only a collider that is on hears of its transform's changes.
    if (!live_ || !KeepsBounds()) return ComputeBounds();
    if (!boundsKept_) {
        keptBounds_ = ComputeBounds();
        boundsKept_ = true;
    }
    return keptBounds_;
}

void Collider::OnEnable() {
    boundsKept_ = false;
    PhysicsWorld::Get().ColliderOn(this);
}
void Collider::OnDisable() {
    boundsKept_ = false;
    ReleasePhysics();
}

void Collider::OnTransformChanged() {
    // Cleared before the early returns, because a carried part's world box moves even when nothing
    // needs syncing.
    boundsKept_ = false;
    PhysicsWorld& w = PhysicsWorld::Get();
    // A body's write-back carries its parts along: their place in the body stays as it was.
    if (isPart_ && w.writingBack()) return;
    if (owner_ && w.writing() == owner_) return;
    moved_ = true;
    w.QueueCollider(this);
}

void Collider::OnSettingChanged() {
    boundsKept_ = false;
    settingsStale_ = true;
    PhysicsWorld::Get().QueueCollider(this);
}

void Collider::MarkShapeChanged() {
    boundsKept_ = false;
    moved_ = true;
    shapeStale_ = true;
    PhysicsWorld::Get().QueueCollider(this);
}

}  // namespace engine
