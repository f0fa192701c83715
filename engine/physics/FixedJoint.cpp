/*
 * Builds the Bullet constraint that keeps two bodies from moving or turning relative to each other
 * at their joint frames.
 */
#include "engine/physics/FixedJoint.h"

#include <btBulletDynamicsCommon.h>

namespace engine {

std::unique_ptr<btTypedConstraint> FixedJoint::Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const {
    return std::make_unique<btFixedConstraint>(a, b, frameA, frameB);
}

}  // namespace engine
