/*
 * Gives a sphere collider its Bullet shape, bounds and closest point, with a world radius of
 * |radius| times the largest absolute scale axis, so uneven scaling still yields a sphere.
 */
#include "engine/physics/SphereCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMath.h"

namespace engine {
namespace {
float MaxAbs(const Vector3& s) { return std::max({std::fabs(s.x), std::fabs(s.y), std::fabs(s.z)}); }
}  // namespace

Collider::Key SphereCollider::ShapeKey() const {
    const Vector3 center = this->center;
    return {center.x, center.y, center.z, radius, 0, 0, 0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> SphereCollider::BuildShape(const Vector3& scale, btTransform& offset) const {
    offset = btTransform(btQuaternion::getIdentity(), bt::V(center.get() * scale));
    // Radius 0.5 at scale (1, −3, 2) gives 1.5; the minimum keeps a zero radius from making a
    // degenerate shape.
    return std::make_unique<btSphereShape>(std::max(std::fabs(radius) * MaxAbs(scale), 1e-4f));
}

float SphereCollider::ThinRadius(const Vector3& scale) const { return std::fabs(radius) * MaxAbs(scale); }

Bounds SphereCollider::ComputeBounds() const {
    const float r = std::fabs(radius) * MaxAbs(transform->lossyScale());
    return Bounds(transform->TransformPoint(center), Vector3(2 * r));
}

Vector3 SphereCollider::ClosestPoint(const Vector3& p) const {
    const Vector3 c = transform->TransformPoint(center);
    const float r = std::fabs(radius) * MaxAbs(transform->lossyScale());
    const Vector3 d = p - c;
    const float len = glm::length(d);
    // Returning p itself tells AddExplosionForce that the point is inside, and keeps a zero len
    // out of the division.
    if (len <= r) return p;
    return c + d * (r / len);
}

}  // namespace engine
