#pragma once
#include "engine/physics/Joint.h"

namespace engine {

// Holds the two bodies in the placement they had when it started acting.
class FixedJoint : public Joint {
protected:
    std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                            const btTransform& frameB) const override;
};

}  // namespace engine
