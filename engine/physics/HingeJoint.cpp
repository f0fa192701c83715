/*
 * Builds Bullet's hinge constraint, which turns about the frame's z; this is why HingeJoint's
 * FrameAxis returns 2.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> HingeJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const {
    auto hinge = std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
    // Without useLimits Bullet's default leaves the hinge free to turn.
    if (useLimits) hinge->setLimit(minLimit * kDeg2Rad, maxLimit * kDeg2Rad);
    return hinge;
}

}  // namespace engine
