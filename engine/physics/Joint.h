#pragma once
// The base of the joints that tie this object's Rigidbody to `connectedBody`. A joint acts only while it,
// its own body and the connected body are all on; its frames are taken from where the bodies stand when
// it starts acting. Destroying the component frees the bodies.
#include <memory>

#include "engine/physics/Rigidbody.h"

class btTypedConstraint;
class btRigidBody;
class btTransform;

namespace engine {

class Joint : public Component {
public:
    Joint();
    ~Joint() override;

    Ref<Rigidbody> connectedBody;
    Vector3 anchor{0, 0, 0};  // in this object's local space
    Vector3 axis{1, 0, 0};    // in this object's local space
    bool enableCollision = false;

    // True while the joint holds its bodies together.
    bool acting() const { return constraint_ != nullptr; }

    void OnEnable() override;
    void OnDisable() override;

protected:
    // The constraint between a and b with the joint frame given in each body's space.
    virtual std::unique_ptr<btTypedConstraint> Make(btRigidBody& a, btRigidBody& b, const btTransform& frameA,
                                                    const btTransform& frameB) const = 0;
    // Which local axis of the joint frame `axis` becomes (0 = x, 2 = z).
    virtual int FrameAxis() const { return 0; }
    // A second local axis, made square to `axis`, that fixes the frame's roll.
    virtual Vector3 SecondaryAxis() const { return Vector3(0, 1, 0); }

private:
    friend class PhysicsWorld;
    bool live_ = false;
    std::unique_ptr<btTypedConstraint> constraint_;
    btRigidBody* a_ = nullptr;
    btRigidBody* b_ = nullptr;
};

}  // namespace engine
