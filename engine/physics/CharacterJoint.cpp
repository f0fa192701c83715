#include "engine/physics/CharacterJoint.h"

#include <cmath>

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> CharacterJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                        const btTransform& frameB) const {
    return std::make_unique<btConeTwistConstraint>(a, b, frameA, frameB);
}

void CharacterJoint::ApplyLimits(btTypedConstraint& c) const {
    // Bullet's twist range is symmetric: the wider side of ours bounds it.
    const float twist = std::max(std::fabs(lowTwistLimit), std::fabs(highTwistLimit)) * kDeg2Rad;
    // The frame's x is the twist axis and y the swing axis; Bullet's first span turns about z, the second about y.
    static_cast<btConeTwistConstraint&>(c).setLimit(std::fabs(swing2Limit) * kDeg2Rad, std::fabs(swing1Limit) * kDeg2Rad, twist);
}

}  // namespace engine
