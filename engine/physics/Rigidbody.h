#pragma once
// A simulated body. Its shape is made of the enabled colliders on its object and on descendants that have
// no body of their own. A kinematic body follows its transform and pushes dynamic ones; a dynamic body
// writes its pose to its transform after every step. Switched off and on, a body keeps its velocity.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/physics/ForceMode.h"
#include "engine/physics/Setting.h"
#include "engine/scene/Transform.h"

class btRigidBody;
class btCollisionShape;

namespace engine {

class FieldCheck;

class Collider;

class Rigidbody : public Component, public TransformListener, public SettingOwner {
public:
    // At load: finite values in bounds (see RegisterPhysics.cpp).
    void ValidateFields(FieldCheck& check) const;
    // Bits of `constraints`.
    enum Constraint : int {
        FreezePositionX = 2,
        FreezePositionY = 4,
        FreezePositionZ = 8,
        FreezeRotationX = 16,
        FreezeRotationY = 32,
        FreezeRotationZ = 64,
        FreezePosition = 14,
        FreezeRotation = 112,
        FreezeAll = 126,
    };

    Rigidbody();
    ~Rigidbody() override;

    // Editor-set; a change applies before the next step and before any call below.
    Setting<float> mass{this, 1.0f};
    Setting<float> drag{this, 0.0f};  // velocity loss per second, as v / (1 + drag * dt) per step
    Setting<float> angularDrag{this, 0.05f};
    Setting<bool> useGravity{this, true};
    Setting<bool> isKinematic{this, false};
    Setting<int> constraints{this, 0};

    Vector3 velocity() const;
    void SetVelocity(const Vector3& v);
    // Radians per second.
    Vector3 angularVelocity() const;
    void SetAngularVelocity(const Vector3& w);
    Vector3 position() const;
    Quaternion rotation() const;

    void AddForce(const Vector3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vector3& force, const Vector3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vector3& torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `position` with force × (1 − d / radius), d the distance from `position` to the
    // nearest point of the body's colliders (0 when inside); nothing beyond the radius. The direction is
    // taken from `position` lowered by `upwardsModifier`. A Force or Acceleration acts for one step.
    void AddExplosionForce(float force, const Vector3& position, float radius, float upwardsModifier = 0.0f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;
    void WakeUp();
    // The colliders that make up this body's shape.
    const std::vector<Collider*>& colliders() const { return parts_; }

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged() override;
    void OnSettingChanged() override;

private:
    friend class PhysicsWorld;
    friend class Collider;
    // Brings the Bullet body in line with the editor-set fields.
    void ApplySettings();
    void ApplyVelocityMask(Vector3& v) const;

    bool live_ = false;
    // What the next sync has to bring to Bullet (the body is queued while any is set).
    bool queued_ = false;
    bool moved_ = false;          // its transform was moved by code
    bool shapeDirty_ = false;     // its parts changed
    bool settingsStale_ = false;  // an editor-set field, the gravity or the step changed
    bool materialStale_ = false;  // a part's bounce, friction or ricochet changed
    int depth_ = 0;
    uint64_t order_ = 0;         // when it came on: bodies sync parents first, then in this order
    uint64_t activeStep_ = 0;    // the last step that listed it as active
    std::vector<Collider*> riders_;  // triggers riding on it (not part of its shape)
    std::unique_ptr<btRigidBody> body_;
    std::unique_ptr<btCollisionShape> compound_;  // owned when the body needs a compound or empty shape
    std::vector<Collider*> parts_;                // in the order of the compound's children
    bool compoundUsed_ = false;
    // What the Bullet body was last set to.
    bool appliedKinematic_ = false;
    float appliedMass_ = -1, appliedDrag_ = -1, appliedAngularDrag_ = -1, appliedFixedDt_ = -1;
    int appliedGravity_ = -1, appliedConstraints_ = -1;
    // Kept while the body is off.
    Vector3 keptVelocity_{0, 0, 0};
    Vector3 keptAngularVelocity_{0, 0, 0};
};

}  // namespace engine
