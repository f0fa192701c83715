/*
 * Keeps a Bullet body in step with the component's editor-set fields and passes velocities, forces
 * and wake requests on to it. A changed field or transform only queues the body with PhysicsWorld;
 * ApplySettings does the work, comparing each field with the value last applied. The velocity
 * setters and force methods call it first, so they act on the current mass, constraints and
 * kinematic state. While there is no Bullet body, velocities are held in the kept fields and
 * forces are dropped. A Bullet body applied as kinematic ignores both.
 */
#include "engine/physics/Rigidbody.h"

#include <cmath>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/GameObject.h"

namespace engine {
namespace {

// Bullet damps as v·(1 − d)^dt; our drag means v / (1 + drag·dt) per step.
float BulletDamping(float drag, float dt) {
    // Zero or negative drag means no damping, and a zero step would divide by zero below.
    if (drag <= 0 || dt <= 0) return 0;
    const double perStep = 1.0 / (1.0 + static_cast<double>(drag) * dt);
    // Taking the 1/dt-th power cancels the power of dt that Bullet applies. With drag 1 and dt
    // 0.02, perStep is 0.9804 and d is about 0.63; Bullet's (1 − 0.63)^0.02 gives 0.9804 again.
    const double d = 1.0 - std::pow(perStep, 1.0 / dt);
    return static_cast<float>(std::clamp(d, 0.0, 1.0));
}

}  // namespace

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    if (live_) PhysicsWorld::Get().BodyOff(this);
}

void Rigidbody::OnEnable() { PhysicsWorld::Get().BodyOn(this); }
void Rigidbody::OnDisable() {
    if (live_) PhysicsWorld::Get().BodyOff(this);
}

void Rigidbody::OnTransformChanged() {
    PhysicsWorld& w = PhysicsWorld::Get();
    // A change that arrives while the world is writing this body's transform is not a move by
    // code, so it must not set moved_ or queue the body.
    if (w.writing() == this) return;
    moved_ = true;
    w.QueueBody(this);
}

void Rigidbody::OnSettingChanged() {
    settingsStale_ = true;
    PhysicsWorld::Get().QueueBody(this);
}

void Rigidbody::ApplySettings() {
    btRigidBody* body = body_.get();
    if (!body) return;
    PhysicsWorld& w = PhysicsWorld::Get();
    const float fixedDt = Time::fixedDeltaTime();
    // The applied fields, not the queue flags, decide what is sent, so a repeated call with
    // nothing changed leaves Bullet alone.
    const bool switching = isKinematic != appliedKinematic_;
    if (switching || mass != appliedMass_) {
        const bool inWorld = body->isInWorld();
        // Bullet files a body by its flags and collision filter when it is added, so it has to
        // leave the world before they change and be added again afterwards.
        if (switching && inWorld) w.world().removeRigidBody(body);
        if (switching) {
            appliedKinematic_ = isKinematic;
            int flags = body->getCollisionFlags();
            if (isKinematic) {
                flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
                body->setCollisionFlags(flags);
                // A kinematic body must not fall asleep, or its later moves could go unnoticed by
                // the bodies it touches.
                body->forceActivationState(DISABLE_DEACTIVATION);
            } else {
                flags &= ~btCollisionObject::CF_KINEMATIC_OBJECT;
                body->setCollisionFlags(flags);
                // Forced, because plain setActivationState does not leave DISABLE_DEACTIVATION.
                body->forceActivationState(ACTIVE_TAG);
                // A body let go starts from rest where its transform is.
                const btTransform pose = bt::T(transform->position(), transform->rotation());
                body->setWorldTransform(pose);
                // Bullet interpolates from this second pose, so it has to match the first or the
                // body could be shown at its old place.
                body->setInterpolationWorldTransform(pose);
            }
            body->setLinearVelocity(btVector3(0, 0, 0));
            body->setAngularVelocity(btVector3(0, 0, 0));
            body->setInterpolationLinearVelocity(btVector3(0, 0, 0));
            body->setInterpolationAngularVelocity(btVector3(0, 0, 0));
            // −1 matches neither 0 nor 1, so the gravity block below is bound to run again; the
            // constraints are reset for the same reason.
            appliedGravity_ = -1;
            appliedConstraints_ = -1;
        }
        appliedMass_ = mass;
        if (mass <= 0 && !isKinematic) LogWarning("Rigidbody: mass " + std::to_string(mass) + " on " + gameObject->PathName() + " is taken as 0.0001");
        // Mass 0 is how Bullet marks a body that forces cannot move. The get() is needed because
        // std::max must see two plain floats.
        const float m = appliedKinematic_ ? 0.0f : std::max(mass.get(), 0.0001f);
        btVector3 inertia(0, 0, 0);
        btCollisionShape* shape = body->getCollisionShape();
        if (m > 0) {
            // An empty shape has no extent to work out an inertia from, so each axis takes 1% of
            // the mass instead: mass 2 gives 0.02. Zero would stop the body from turning.
            if (shape && shape->getShapeType() != EMPTY_SHAPE_PROXYTYPE) shape->calculateLocalInertia(m, inertia);
            else inertia = btVector3(m, m, m) * 0.01f;
        }
        body->setMassProps(m, inertia);
        body->updateInertiaTensor();
        // Fast small bodies sweep their motion so that they do not pass through thin walls.
        float thin = 0;
        // Finds the smallest positive radius among the parts; parts that report 0 or less have no
        // say.
        for (Collider* c : parts_)
            if (c->thinRadius_ > 0) thin = thin > 0 ? std::min(thin, c->thinRadius_) : c->thinRadius_;
        if (!appliedKinematic_ && thin > 0) {
            // With thin at 0.5, a step that moves the body more than 0.5 is swept with a sphere of
            // radius 0.45. A threshold of 0 turns the sweep off.
            body->setCcdMotionThreshold(thin);
            body->setCcdSweptSphereRadius(thin * 0.9f);
        } else {
            body->setCcdMotionThreshold(0);
            body->setCcdSweptSphereRadius(0);
        }
        // Bullet keeps gravity as a force scaled by mass, and adding a body to the world can
        // replace its gravity with the world's. The gravity block therefore has to come after
        // both.
        appliedGravity_ = -1;
        if (switching && inWorld) {
            const int group = appliedKinematic_ ? PhysicsWorld::kKinematic : PhysicsWorld::kDynamic;
            // A kinematic body leaves static and other kinematic bodies out of its mask; a dynamic
            // one meets them all.
            const int mask = appliedKinematic_ ? (PhysicsWorld::kDynamic | PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger | PhysicsWorld::kQuery)
                                               : (PhysicsWorld::kStatic | PhysicsWorld::kKinematic | PhysicsWorld::kDynamic |
                                                  PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger | PhysicsWorld::kQuery);
            w.world().addRigidBody(body, group, mask);
            body->activate(true);
        }
    }
    // The step length counts as a setting here because the converted damping depends on it.
    if (drag != appliedDrag_ || angularDrag != appliedAngularDrag_ || fixedDt != appliedFixedDt_) {
        appliedDrag_ = drag;
        appliedAngularDrag_ = angularDrag;
        appliedFixedDt_ = fixedDt;
        body->setDamping(BulletDamping(drag, fixedDt), BulletDamping(angularDrag, fixedDt));
    }
    const int gravityOn = useGravity ? 1 : 0;
    if (gravityOn != appliedGravity_) {
        appliedGravity_ = gravityOn;
        body->setGravity(useGravity ? bt::V(w.gravity()) : btVector3(0, 0, 0));
    }
    if (constraints != appliedConstraints_) {
        appliedConstraints_ = constraints;
        // A frozen axis gets factor 0, a free one 1. FreezePositionX | FreezePositionZ (10) gives
        // a linear factor of (0, 1, 0).
        auto on = [this](int bit) { return (constraints & bit) ? 0.0f : 1.0f; };
        body->setLinearFactor(btVector3(on(FreezePositionX), on(FreezePositionY), on(FreezePositionZ)));
        body->setAngularFactor(btVector3(on(FreezeRotationX), on(FreezeRotationY), on(FreezeRotationZ)));
        // The factors only scale later forces and impulses, so speed already held along a frozen
        // axis has to be removed by hand.
        btVector3 v = body->getLinearVelocity() * body->getLinearFactor();
        body->setLinearVelocity(v);
        body->setAngularVelocity(body->getAngularVelocity() * body->getAngularFactor());
    }
}

void Rigidbody::ApplyVelocityMask(Vector3& v) const {
    if (constraints & FreezePositionX) v.x = 0;
    if (constraints & FreezePositionY) v.y = 0;
    if (constraints & FreezePositionZ) v.z = 0;
}

Vector3 Rigidbody::velocity() const { return body_ ? bt::V(body_->getLinearVelocity()) : keptVelocity_; }

void Rigidbody::SetVelocity(const Vector3& v) {
    // Must come before the write: a pending kinematic switch clears the velocities and would wipe
    // the new one if it were applied later.
    ApplySettings();
    Vector3 m = v;
    ApplyVelocityMask(m);
    if (!body_) {
        keptVelocity_ = m;
        return;
    }
    // Only an existing Bullet body refuses the write; without one the velocity was kept above,
    // kinematic or not.
    if (appliedKinematic_) return;
    body_->setLinearVelocity(bt::V(m));
    body_->activate(true);
}

Vector3 Rigidbody::angularVelocity() const { return body_ ? bt::V(body_->getAngularVelocity()) : keptAngularVelocity_; }

void Rigidbody::SetAngularVelocity(const Vector3& w) {
    ApplySettings();
    Vector3 m = w;
    if (constraints & FreezeRotationX) m.x = 0;
    if (constraints & FreezeRotationY) m.y = 0;
    if (constraints & FreezeRotationZ) m.z = 0;
    if (!body_) {
        keptAngularVelocity_ = m;
        return;
    }
    if (appliedKinematic_) return;
    body_->setAngularVelocity(bt::V(m));
    body_->activate(true);
}

Vector3 Rigidbody::position() const { return transform->position(); }
Quaternion Rigidbody::rotation() const { return transform->rotation(); }

void Rigidbody::AddForce(const Vector3& force, ForceMode mode) {
    ApplySettings();
    if (!body_ || appliedKinematic_ || !body_->isInWorld()) return;
    const btVector3 f = bt::V(force);
    // Recovers the mass actually applied, including the 0.0001 minimum, rather than reading the
    // field.
    const btScalar m = body_->getInvMass() > 0 ? 1 / body_->getInvMass() : 0;
    switch (mode) {
        case ForceMode::Force: body_->applyCentralForce(f); break;
        // Multiplying by the mass cancels Bullet's division by it: an acceleration of 10 on mass 2
        // becomes a force of 20. Forces add up until the step, while impulses change the velocity
        // at once.
        case ForceMode::Acceleration: body_->applyCentralForce(f * m); break;
        case ForceMode::Impulse: body_->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: body_->applyCentralImpulse(f * m); break;
    }
    body_->activate(true);
}

void Rigidbody::AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode) {
    ApplySettings();
    if (!body_ || appliedKinematic_ || !body_->isInWorld()) return;
    const btVector3 f = bt::V(force);
    // Bullet wants the offset from the body's origin in world axes, not the world point itself. An
    // offset that is not in line with the force also makes the body spin.
    const btVector3 rel = bt::V(worldPoint) - body_->getWorldTransform().getOrigin();
    const btScalar m = body_->getInvMass() > 0 ? 1 / body_->getInvMass() : 0;
    switch (mode) {
        case ForceMode::Force: body_->applyForce(f, rel); break;
        case ForceMode::Acceleration: body_->applyForce(f * m, rel); break;
        case ForceMode::Impulse: body_->applyImpulse(f, rel); break;
        case ForceMode::VelocityChange: body_->applyImpulse(f * m, rel); break;
    }
    body_->activate(true);
}

void Rigidbody::AddTorque(const Vector3& torque, ForceMode mode) {
    ApplySettings();
    if (!body_ || appliedKinematic_ || !body_->isInWorld()) return;
    const btVector3 t = bt::V(torque);
    switch (mode) {
        case ForceMode::Force: body_->applyTorque(t); break;
        case ForceMode::Impulse: body_->applyTorqueImpulse(t); break;
        case ForceMode::Acceleration:
        case ForceMode::VelocityChange: {
            // These ignore the inertia: a change of angular velocity (per second for Acceleration).
            const btVector3 dw = t * body_->getAngularFactor() * (mode == ForceMode::Acceleration ? Time::fixedDeltaTime() : 1.0f);
            // setAngularVelocity does not apply the angular factor, which is why dw already
            // includes it. An Acceleration of 10 with a step of 0.02 adds 0.2 radians per second
            // straight away.
            body_->setAngularVelocity(body_->getAngularVelocity() + dw);
            break;
        }
    }
    body_->activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier, ForceMode mode) {
    ApplySettings();
    if (!body_ || appliedKinematic_ || radius <= 0) return;
    const Vector3 centre = bt::V(body_->getWorldTransform().getOrigin());
    Vector3 nearest = centre;
    float d = Distance(centre, position);
    bool inside = false;
    if (!parts_.empty()) {
        // With parts, the distance is to the nearest surface point; the origin's distance above
        // serves only a body without any.
        d = std::numeric_limits<float>::infinity();
        for (Collider* c : parts_) {
            const Vector3 q = c->ClosestPoint(position);
            const float dq = Distance(q, position);
            // ClosestPoint returning the position itself means the blast is inside that collider.
            // One such part settles it, so the search stops.
            if (dq <= 1e-6f) {
                inside = true;
                break;
            }
            if (dq < d) {
                d = dq;
                nearest = q;
            }
        }
    }
    if (inside) {
        d = 0;
        nearest = centre;
    }
    if (d > radius) return;
    // Force 100 with radius 5 and d 2 gives 60; at the very edge it is 0.
    const float magnitude = force * (1.0f - d / radius);
    const Vector3 from = position - Vector3(0, upwardsModifier, 0);
    // Only the direction uses the lowered point, not the distance. A nearest point 3 to the right
    // at the same height, with a modifier of 3, is pushed up at 45 degrees.
    Vector3 dir = Normalized(nearest - from);
    // When the two points coincide there is no direction, so the body's origin is tried next, and
    // then straight up.
    if (dir == vec::zero) dir = Normalized(centre - from);
    if (dir == vec::zero) dir = vec::up;
    AddForceAtPosition(dir * magnitude, nearest, mode);
}

bool Rigidbody::IsSleeping() const { return body_ && body_->getActivationState() == ISLAND_SLEEPING; }
void Rigidbody::WakeUp() {
    if (body_) body_->activate(true);
}

}  // namespace engine
