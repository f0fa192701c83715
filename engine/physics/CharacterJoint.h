#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// A ball joint with a swing cone and a twist range about `axis` (necks, shoulders, hips). Degrees.
class CharacterJoint : public Joint {
public:
    Vector3 swingAxis{0, 1, 0};
    float lowTwistLimit = -20.0f;
    float highTwistLimit = 70.0f;
    float swing1Limit = 40.0f;
    float swing2Limit = 40.0f;

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const override;
    Vector3 SecondaryAxis() const override { return swingAxis; }
};

}  // namespace engine
