#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Turns about `axis` only, within [minLimit, maxLimit] degrees when useLimits.
class HingeJoint : public Joint {
public:
    Setting<bool> useLimits{this, false};
    Setting<float> minLimit{this, 0.0f};
    Setting<float> maxLimit{this, 0.0f};

protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const override;
    void ApplyLimits(btTypedConstraint& c) const override;
    int FrameAxis() const override { return 2; }
};

}  // namespace engine
