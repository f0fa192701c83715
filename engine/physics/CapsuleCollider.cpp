/*
 * Models a capsule as a segment between two cap centres plus a radius. Dimensions applies the
 * scale for both the Bullet shape and the world-space queries, so the two agree on size. Bounds
 * and closest point both start from Segment.
 */
#include "engine/physics/CapsuleCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMath.h"

namespace engine {
namespace {
// Clamps to a valid axis index: -3 gives 0 and 7 gives 2.
int AxisOf(int direction) { return direction < 0 ? 0 : direction > 2 ? 2 : direction; }
// The radius follows the larger scale across the axis, the height the scale along it. Radius 0.5,
// height 2, axis 1 and scale (1, 2, 3) give r = 1.5 and cylinder = 4 - 3 = 1. A height below two
// radii leaves a sphere.
void Dimensions(float radius, float height, int axis, const Vector3& scale, float& r, float& cylinder) {
    const Vector3 s = glm::abs(scale);
    const float across = axis == 0 ? std::max(s.y, s.z) : axis == 1 ? std::max(s.x, s.z) : std::max(s.x, s.y);
    r = std::max(std::fabs(radius) * across, 1e-4f);
    cylinder = std::max(0.0f, std::fabs(height) * s[axis] - 2 * r);
}
}  // namespace

Collider::Key CapsuleCollider::ShapeKey() const {
    const Vector3 center = this->center;
    // The clamped axis goes into the key, so directions 2 and 5, which build the same shape,
    // compare equal.
    return {center.x, center.y, center.z, radius, height, static_cast<float>(AxisOf(direction)), 0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> CapsuleCollider::BuildShape(const Vector3& scale, btTransform& offset) const {
    float r, cylinder;
    const int axis = AxisOf(direction);
    Dimensions(radius, height, axis, scale, r, cylinder);
    offset = btTransform(btQuaternion::getIdentity(), bt::V(center.get() * scale));
    if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
    if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
    // Bullet's plain capsule runs along y.
    return std::make_unique<btCapsuleShape>(r, cylinder);
}

float CapsuleCollider::ThinRadius(const Vector3& scale) const {
    float r, cylinder;
    Dimensions(radius, height, AxisOf(direction), scale, r, cylinder);
    return r;
}

void CapsuleCollider::Segment(Vector3& a, Vector3& b, float& r) const {
    float cylinder;
    const int axis = AxisOf(direction);
    Dimensions(radius, height, axis, transform->lossyScale(), r, cylinder);
    Vector3 e(0.0f);
    e[axis] = 1.0f;
    const Vector3 c = transform->TransformPoint(center);
    const Vector3 dir = transform->rotation() * e;
    a = c - dir * (cylinder * 0.5f);
    b = c + dir * (cylinder * 0.5f);
}

Bounds CapsuleCollider::ComputeBounds() const {
    Vector3 a, b;
    float r;
    Segment(a, b, r);
    return Bounds::FromMinMax(glm::min(a, b) - Vector3(r), glm::max(a, b) + Vector3(r));
}

Vector3 CapsuleCollider::ClosestPoint(const Vector3& p) const {
    Vector3 a, b;
    float r;
    Segment(a, b, r);
    const Vector3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    // A sphere has a segment of zero length, where the division would fail; t = 0 then picks its
    // centre.
    const float t = len2 > 0 ? Clamp01(glm::dot(p - a, ab) / len2) : 0.0f;
    const Vector3 c = a + ab * t;
    const Vector3 d = p - c;
    const float len = glm::length(d);
    // Points inside come back unchanged. As r is at least 1e-4, this also keeps a zero len from
    // the division below.
    if (len <= r) return p;
    return c + d * (r / len);
}

}  // namespace engine
