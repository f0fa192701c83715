#pragma once
#include "engine/physics/Collider.h"

namespace engine {

class FieldCheck;

// A capsule along the object's local x (direction 0), y (1) or z (2); height includes both caps.
class CapsuleCollider : public Collider {
public:
    // At load: finite values in bounds (see RegisterPhysics.cpp).
    void ValidateFields(FieldCheck& check) const;
    Setting<Vector3> center{this, Vector3(0, 0, 0)};
    Setting<float> radius{this, 0.5f};
    Setting<float> height{this, 2.0f};
    Setting<int> direction{this, 1};

    Vector3 ClosestPoint(const Vector3& p) const override;

protected:
    Bounds ComputeBounds() const override;
    Key ShapeKey() const override;
    std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, btTransform& offset) const override;
    float ThinRadius(const Vector3& scale) const override;

private:
    // World-space segment between the cap centres, and the world radius.
    void Segment(Vector3& a, Vector3& b, float& r) const;
};

}  // namespace engine
