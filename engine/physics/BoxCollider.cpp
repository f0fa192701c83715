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
    // TransformPoint's arithmetic on the world matrix, fetched once for the eight corners.
    const Matrix4x4& m = transform->localToWorldMatrix();
    Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
    for (int i = 0; i < 8; ++i) {
        const Vector3 corner = center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z);
        const Vector3 w = Vector3(m * Vector4(corner, 1.0f));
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
