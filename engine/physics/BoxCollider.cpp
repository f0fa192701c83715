#include "engine/physics/BoxCollider.h"

#include <btBulletCollisionCommon.h>

#include "engine/physics/BulletMath.h"

namespace engine {

Collider::Key BoxCollider::ShapeKey() const {
    const Vector3 center = this->center, size = this->size;
    return {center.x, center.y, center.z, size.x, size.y, size.z, 0, 0, 0, 0};
}

std::unique_ptr<btCollisionShape> BoxCollider::BuildShape(const Vector3& scale, btTransform& offset) const {
    const Vector3 center = this->center, size = this->size;
    const Vector3 half = glm::max(glm::abs(size * scale) * 0.5f, Vector3(1e-4f));
    auto box = std::make_unique<btBoxShape>(bt::V(half));
    // Bullet's margin sits inside the box; keep it small against thin boxes.
    box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
    offset = btTransform(btQuaternion::getIdentity(), bt::V(center * scale));
    return box;
}

float BoxCollider::ThinRadius(const Vector3& scale) const {
    const Vector3 half = glm::abs(size.get() * scale) * 0.5f;
    return std::min({half.x, half.y, half.z});
}

Bounds BoxCollider::ComputeBounds() const {
    const Vector3 center = this->center;
    const Vector3 h = size.get() * 0.5f;
    // TransformPoint's arithmetic, (m0 x + m1 y) + (m2 z + m3), with each column's products taken once:
    // a corner's coordinates take one of two values on each axis.
    const Matrix4x4& m = transform->localToWorldMatrix();
    const Vector3 c0(m[0]), c1(m[1]), c2(m[2]), c3(m[3]);
    const Vector3 lo = center + (-h), hi = center + h;
    const Vector3 xs[2] = {c0 * lo.x, c0 * hi.x};
    const Vector3 ys[2] = {c1 * lo.y, c1 * hi.y};
    const Vector3 zs[2] = {c2 * lo.z + c3, c2 * hi.z + c3};
    Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        const Vector3 w = (xs[i & 1] + ys[(i >> 1) & 1]) + zs[(i >> 2) & 1];
        mn = glm::min(mn, w);
        mx = glm::max(mx, w);
    }
    return Bounds::FromMinMax(mn, mx);
}

Vector3 BoxCollider::ClosestPoint(const Vector3& p) const {
    // Clamping in the object's frame is exact for rotation and axis scale (no skew).
    const Vector3 local = transform->InverseTransformPoint(p);
    const Vector3 center = this->center;
    const Vector3 h = glm::abs(size.get()) * 0.5f;
    const Vector3 clamped = glm::clamp(local, center - h, center + h);
    if (clamped == local) return p;
    return transform->TransformPoint(clamped);
}

}  // namespace engine
