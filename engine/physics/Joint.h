#pragma once
// The base of the joints that tie this object's Rigidbody to `connectedBody`. A joint acts only while it,
// its own body and the connected body are all on; its frames are taken from where the bodies stand when
// it starts acting. Destroying the component frees the bodies.
#include <cstdint>
#include <memory>

#include "engine/physics/Rigidbody.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class Joint : public Component, public SettingOwner {
public:
    Joint();
    ~Joint() override;

    // Editor-set; a change at run time applies at the next step: new limits hold from where the joint
    // stands, a new body, anchor, axis or collision setting makes the joint start acting afresh.
    Setting<Ref<Rigidbody>> connectedBody{this, nullptr};
    Setting<Vector3> anchor{this, Vector3(0, 0, 0)};  // in this object's local space
    Setting<Vector3> axis{this, Vector3(1, 0, 0)};    // in this object's local space
    Setting<bool> enableCollision{this, false};

    // True while the joint holds its bodies together.
    bool acting() const { return constraint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;
    void OnSettingChanged() override;

protected:
    // The constraint between a and b with the joint frame given in each body's space.
    virtual std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const = 0;
    // Sets the joint's limits on the constraint Make built (again whenever a setting changes).
    virtual void ApplyLimits(btTypedConstraint&) const {}
    // Which local axis of the joint frame `axis` becomes (0 = x, 2 = z).
    virtual int FrameAxis() const { return 0; }
    // A second local axis, made square to `axis`, that fixes the frame's roll.
    virtual Vector3 SecondaryAxis() const { return Vector3(0, 1, 0); }

private:
    friend class PhysicsWorld;
    bool live_ = false;
    bool queued_ = false;           // waiting for the next sync
    bool settingsChanged_ = false;  // a setting changed since the last sync
    uint64_t order_ = 0;   // when it came on: joints sync in this order
    std::unique_ptr<btTypedConstraint> constraint_;
    btRigidBody* a_ = nullptr;
    btRigidBody* b_ = nullptr;
    // What the acting constraint's frames were built from.
    Vector3 builtAnchor_{0, 0, 0}, builtAxis_{0, 0, 0}, builtSecondary_{0, 0, 0};
    bool builtCollision_ = false;
};

}  // namespace engine
