#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Turns about `axis` only, within [minLimit, maxLimit] degrees when useLimits.
class HingeJoint : public Joint {
public:
    bool useLimits = false;
    float minLimit = 0.0f;
    float maxLimit = 0.0f;

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const override;
    int FrameAxis() const override { return 2; }
};

}  // namespace engine
