/*
 * Ties the physics components to the field registry, so that their settings can be read from JSON,
 * written back and copied between objects. Registration pairs a name with a member of each
 * component. Where that member is a Setting, the traits below pass the work to the traits of the
 * plain value, and after a read or copy they tell the owning component. The ValidateFields methods
 * hold the numeric limits for boxes, spheres, capsules and bodies, and report a bad value through
 * FieldCheck.
 */
#include "engine/physics/RegisterPhysics.h"

#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/Registry.h"

#include <cmath>

namespace engine {

// A setting reads, writes and copies as its value; a change tells its component. (A reference is
// filled in once the whole file is read, before anything in it is on.)
template <class T> struct FieldTraits<Setting<T>> {
    // The value is stored straight into value_, so the owner has to be told by hand here. A failed
    // read returns before that call. owner_ is used without a null test, so a Setting must have
    // its owner before it is read or copied into.
    static bool Read(const nlohmann::json& j, Setting<T>& out, ReadContext& ctx) {
        if (!FieldTraits<T>::Read(j, out.value_, ctx)) return false;
        out.owner_->OnSettingChanged();
        return true;
    }
    static nlohmann::json Write(const Setting<T>& v) { return FieldTraits<T>::Write(v.value_); }
    // The destination's owner is told, not the source's, and this happens even when the copied
    // value equals the old one.
    static void Copy(const Setting<T>& src, Setting<T>& dst, const CloneMap& map) {
        FieldTraits<T>::Copy(src.value_, dst.value_, map);
        dst.owner_->OnSettingChanged();
    }
};

// A shape's sizes stay where Bullet computes well: above 0 and at most 1000 units; a mass at most 1e6.
namespace {
// The messages below spell these limits out as text, so a new limit needs new wording there too.
constexpr double kMaxSize = 1000;
constexpr double kMaxMass = 1e6;
}  // namespace

void BoxCollider::ValidateFields(FieldCheck& check) const {
    const Vector3 size = this->size, center = this->center;
    // Written as a negated "in range" test because comparisons with NaN are false: a NaN size
    // fails here, while "size.x <= 0 || size.x > kMaxSize" would let it through.
    if (!(size.x > 0 && size.x <= kMaxSize && size.y > 0 && size.y <= kMaxSize && size.z > 0 && size.z <= kMaxSize))
        check.Fail("size", "expected sizes above 0 and at most 1000");
    const double far = 1e6;
    // This test asks for "out of range", which NaN would slip past, hence the isfinite calls
    // first. A centre may be negative: -1e6 passes, -1000001 fails.
    if (!(std::isfinite(center.x) && std::isfinite(center.y) && std::isfinite(center.z)) || std::fabs(center.x) > far ||
        std::fabs(center.y) > far || std::fabs(center.z) > far)
        check.Fail("center", "expected a centre within a million units");
}

void SphereCollider::ValidateFields(FieldCheck& check) const { check.Positive("radius", radius, kMaxSize, "a radius above 0 and at most 1000"); }

void CapsuleCollider::ValidateFields(FieldCheck& check) const {
    check.Positive("radius", radius, kMaxSize, "a radius above 0 and at most 1000");
    // Height and radius are checked separately, never against each other.
    check.Positive("height", height, kMaxSize, "a height above 0 and at most 1000");
}

void Rigidbody::ValidateFields(FieldCheck& check) const { check.Range("mass", mass, 0, kMaxMass, "a mass from 0 to 1000000"); }

void RegisterPhysicsComponents() {
    Reflect<Rigidbody>("Rigidbody")
        .Field("mass", &Rigidbody::mass)
        .Field("drag", &Rigidbody::drag)
        .Field("angularDrag", &Rigidbody::angularDrag)
        .Field("useGravity", &Rigidbody::useGravity)
        .Field("isKinematic", &Rigidbody::isKinematic)
        .Field("constraints", &Rigidbody::constraints);

    // The four shapes name this entry as their base and list just what they add; MeshCollider adds
    // nothing.
    Reflect<Collider>("Collider")
        .Field("isTrigger", &Collider::isTrigger)
        .Field("bounciness", &Collider::bounciness)
        .Field("friction", &Collider::friction)
        .Field("ricochet", &Collider::ricochet);
    Reflect<BoxCollider>("BoxCollider").Base<Collider>().Field("center", &BoxCollider::center).Field("size", &BoxCollider::size);
    Reflect<SphereCollider>("SphereCollider")
        .Base<Collider>()
        .Field("center", &SphereCollider::center)
        .Field("radius", &SphereCollider::radius);
    Reflect<CapsuleCollider>("CapsuleCollider")
        .Base<Collider>()
        .Field("center", &CapsuleCollider::center)
        .Field("radius", &CapsuleCollider::radius)
        .Field("height", &CapsuleCollider::height)
        .Field("direction", &CapsuleCollider::direction);
    Reflect<MeshCollider>("MeshCollider").Base<Collider>();

    Reflect<Joint>("Joint")
        .Field("connectedBody", &Joint::connectedBody)
        .Field("anchor", &Joint::anchor)
        .Field("axis", &Joint::axis)
        .Field("enableCollision", &Joint::enableCollision);
    Reflect<CharacterJoint>("CharacterJoint")
        .Base<Joint>()
        .Field("swingAxis", &CharacterJoint::swingAxis)
        .Field("lowTwistLimit", &CharacterJoint::lowTwistLimit)
        .Field("highTwistLimit", &CharacterJoint::highTwistLimit)
        .Field("swing1Limit", &CharacterJoint::swing1Limit)
        .Field("swing2Limit", &CharacterJoint::swing2Limit);
    Reflect<HingeJoint>("HingeJoint")
        .Base<Joint>()
        .Field("useLimits", &HingeJoint::useLimits)
        .Field("minLimit", &HingeJoint::minLimit)
        .Field("maxLimit", &HingeJoint::maxLimit);
    Reflect<FixedJoint>("FixedJoint").Base<Joint>();
}

}  // namespace engine
