#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// A ball joint with a swing cone and a twist range about `axis` (necks, shoulders, hips). Degrees.
class CharacterJoint : public Joint {
public:
    Setting<Vector3> swingAxis{this, Vector3(0, 1, 0)};
    Setting<float> lowTwistLimit{this, -20.0f};
    Setting<float> highTwistLimit{this, 70.0f};
    Setting<float> swing1Limit{this, 40.0f};
    Setting<float> swing2Limit{this, 40.0f};

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const override;
    void ApplyLimits(btTypedConstraint& c) const override;
    Vector3 SecondaryAxis() const override { return swingAxis; }
};

}  // namespace engine
