#pragma once
// The base of every collider. Without a Rigidbody on its object or an ancestor it is static (and follows
// its transform when code moves it); with one it is part of that body's shape. A trigger reports
// OnTriggerEnter instead of taking part in contacts. Bounce and friction combine by average, except for
// a body whose collider names the ricochet rule (see `ricochet`).
#include <array>
#include <cstdint>
#include <memory>

#include "engine/physics/Bounds.h"
#include "engine/physics/Setting.h"
#include "engine/scene/Transform.h"

class btCollisionShape;
class btCollisionObject;
class btTransform;

namespace engine {

class Rigidbody;

class Collider : public Component, public TransformListener, public SettingOwner {
public:
    Collider();
    ~Collider() override;

    // Editor-set; a change at run time takes effect at the next step (switch `enabled` for at once).
    Setting<bool> isTrigger{this, false};
    Setting<float> bounciness{this, 0.0f};
    Setting<float> friction{this, 0.6f};
    // The ricochet rule (a projectile's material): the body carrying this collider leaves every contact
    // at the mirror angle with its full speed and takes no spin from it, whatever the other material;
    // what it strikes is pushed back as momentum asks. Only a collider on a dynamic body uses it.
    Setting<bool> ricochet{this, false};

    // The body this collider moves with (its own object's or the nearest ancestor's), or null.
    Rigidbody* attachedRigidbody() const;
    // World-space box around the collider. A collider that is on keeps it until it is told that its
    // transform, an ancestor's or one of its settings changed (queries near a portal ask for the same
    // boxes several times a frame).
    Bounds bounds() const;
    // The point of the collider nearest to p (p itself when inside).
    virtual Vector3 ClosestPoint(const Vector3& p) const = 0;
    // True when p lies inside the collider's volume (a mesh has none).
    virtual bool Contains(const Vector3& p) const;

    void OnEnable() override;
    void OnDisable() override;
    void OnTransformChanged() override;
    void OnSettingChanged() override;

    using Key = std::array<float, 10>;

protected:
    virtual Bounds ComputeBounds() const = 0;
    // Whether the box may be kept: not for a shape whose data can change without the collider being told.
    virtual bool KeepsBounds() const { return true; }
    // Shape parameters in the object's local space; a change rebuilds the shape.
    virtual Key ShapeKey() const = 0;
    // The shape at the object's world scale, and its offset in the object's (unscaled) frame. Null for
    // no shape (an empty mesh).
    virtual std::unique_ptr<btCollisionShape> BuildShape(const Vector3& scale, btTransform& offset) const = 0;
    // Half the thinnest dimension at this scale, for continuous collision detection.
    virtual float ThinRadius(const Vector3& scale) const = 0;
    // Whether a Rigidbody can carry this shape as part of itself.
    virtual bool CanBePartOfBody() const { return true; }
    // Tells the physics world that the shape must be rebuilt (runtime shape edits).
    void MarkShapeChanged();
    // Leaves the physics world; derived destructors call it while their shape data still exists.
    void ReleasePhysics();

private:
    friend class PhysicsWorld;
    friend class Rigidbody;
    friend class Physics;
    // The Bullet object that carries this collider while it is on (its own, or its body's when it is a
    // part of the body's shape), or null.
    btCollisionObject* carrier() const;
    bool live_ = false;
    // What the next sync has to bring to Bullet (the collider is queued while any is set).
    bool queued_ = false;
    bool moved_ = false;          // its transform was moved by code
    bool shapeStale_ = false;     // its shape must be rebuilt
    bool settingsStale_ = false;  // an editor-set field changed
    uint64_t order_ = 0;          // when it came on: colliders sync in this order
    Rigidbody* owner_ = nullptr;  // the body whose shape holds this one, or the body a trigger rides on
    bool isPart_ = false;         // inside owner_'s shape (false: own collision object)
    bool appliedTrigger_ = false;
    std::array<float, 24> builtKey_{};
    bool hasBuiltKey_ = false;
    std::unique_ptr<btCollisionShape> shape_;
    std::unique_ptr<btTransform> offset_;
    std::unique_ptr<btCollisionObject> object_;
    float thinRadius_ = 0;
    mutable Bounds keptBounds_;
    mutable bool boundsKept_ = false;
};

}  // namespace engine
