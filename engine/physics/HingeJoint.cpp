/*
 * Builds a Bullet hinge between two bodies and sets or frees its angular limits, which can be
 * reapplied to the same constraint.
 */
#include "engine/physics/HingeJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> HingeJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const {
    return std::make_unique<btHingeConstraint>(a, b, frameA, frameB, false);
}

void HingeJoint::ApplyLimits(btTypedConstraint& c) const {
    auto& hinge = static_cast<btHingeConstraint&>(c);
    // The settings are in degrees and Bullet takes radians, so a maxLimit of 90 becomes about
    // 1.571.
    if (useLimits) hinge.setLimit(minLimit * kDeg2Rad, maxLimit * kDeg2Rad);
    else if (hinge.hasLimit()) hinge.setLimit(1, -1);  // a lower bound above the upper one frees the hinge
}

}  // namespace engine
