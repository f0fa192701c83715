/*
 * Declares a box collider whose local centre and size feed its bounds, closest-point answer and
 * Bullet shape.
 */
#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class FieldCheck;

class BoxCollider : public Collider {
public:
    // At load: finite values in bounds (see RegisterPhysics.cpp).
    void ValidateFields(FieldCheck& check) const;
    Setting<Vector3> center{this, Vector3(0, 0, 0)};
    // Full edge lengths before the object's scale; a negative component acts like its absolute
    // value.
    Setting<Vector3> size{this, Vector3(1, 1, 1)};

    Vector3 ClosestPoint(const Vector3& p) const override;

protected:
    Bounds ComputeBounds() const override;
    Key ShapeKey() const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, btTransform& offset) const override;
    float ThinRadius(const Vector3& scale) const override;
};

}  // namespace engine
