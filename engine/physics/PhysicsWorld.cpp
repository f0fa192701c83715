#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace engine {
namespace {

// A new contact counts as touching only this close; an existing one lasts while Bullet keeps its points.
constexpr float kEnterSlop = 0.01f;

constexpr int kAllGroups = PhysicsWorld::kStatic | PhysicsWorld::kKinematic | PhysicsWorld::kDynamic |
                           PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger | PhysicsWorld::kQuery;

// Bullet pairs two objects only when each one's group is in the other's mask, so the table must
// stay symmetric. Pairs in which neither side can respond, such as static with static or static
// with kinematic, are left out, and static triggers ignore static colliders and each other.
int MaskOf(int group) {
    using W = PhysicsWorld;
    switch (group) {
        case W::kStatic: return W::kKinematic | W::kDynamic | W::kBodyTrigger | W::kQuery;
        case W::kKinematic: return W::kDynamic | W::kStaticTrigger | W::kBodyTrigger | W::kQuery;
        case W::kDynamic: return kAllGroups;
        case W::kStaticTrigger: return W::kKinematic | W::kDynamic | W::kBodyTrigger | W::kQuery;
        case W::kBodyTrigger: return kAllGroups;
        default: return kAllGroups;
    }
}

// The tuning assumes bounce and friction combine by average, not Bullet's product. A ricochet body's
// contacts get neither from the solver (it only keeps the body out of the surface); its bounce is
// made after the step (Ricochet.cpp).
btScalar AverageRestitution(const btCollisionObject* a, const btCollisionObject* b) {
    if (PhysicsWorld::IsRicochet(a) || PhysicsWorld::IsRicochet(b)) return 0;
    return (a->getRestitution() + b->getRestitution()) * btScalar(0.5);
}
btScalar AverageFriction(const btCollisionObject* a, const btCollisionObject* b) {
    if (PhysicsWorld::IsRicochet(a) || PhysicsWorld::IsRicochet(b)) return 0;
    return (a->getFriction() + b->getFriction()) * btScalar(0.5);
}

btTransform PoseOf(const Transform* t) { return bt::T(t->position(), t->rotation()); }

using FullKey = std::array<float, 24>;

// The tolerance is relative with a floor: 1e-5 for values up to 1, but 0.002 for a value of 200.
// Rounding noise in a recomputed pose thus doesn't force a rebuild on every step.
bool KeysEqual(const FullKey& a, const FullKey& b) {
    for (size_t i = 0; i < a.size(); ++i)
        if (std::fabs(a[i] - b[i]) > 1e-5f * std::max(1.0f, std::fabs(a[i]))) return false;
    return true;
}

int Depth(const GameObject* g) {
    int d = 0;
    for (const GameObject* p = g->parentObject(); p; p = p->parentObject()) ++d;
    return d;
}

// Stands in wherever a body needs a shape but has none yet. It is static so that a body can keep
// pointing at it for any length of time.
btEmptyShape& Placeholder() {
    static btEmptyShape s;
    return s;
}

template <class T> void EraseOne(std::vector<T*>& v, T* item) {
    auto it = std::find(v.begin(), v.end(), item);
    if (it != v.end()) v.erase(it);
}

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        // Only dynamic bodies are woken; static and kinematic ones don't fall asleep on a support
        // that can vanish.
        if (auto* body = btRigidBody::upcast(o); body && !body->isStaticOrKinematicObject()) body->activate(true);
        return true;
    }
};

}  // namespace

// Bullet's world, which tells us after each step which bodies it left active: its own pass over its
// moving bodies (the one that would update their motion states; ours have none) lists them, so the
// write-back visits those and not every body.
class PhysicsWorld::ActiveListingWorld : public btDiscreteDynamicsWorld {
public:
    ActiveListingWorld(PhysicsWorld& owner, btDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), owner_(owner) {}

    void synchronizeMotionStates() override {
        for (int i = 0; i < m_nonStaticRigidBodies.size(); ++i) {
            btRigidBody* body = m_nonStaticRigidBodies[i];
            if (body->isActive() && !body->isStaticOrKinematicObject() && body->getUserIndex() == kBody)
                owner_.NoteActive(static_cast<Rigidbody*>(body->getUserPointer()));
        }
    }

private:
    PhysicsWorld& owner_;
};

bool PhysicsWorld::ColliderOrder(const Collider* a, const Collider* b) { return a->order_ < b->order_; }
bool PhysicsWorld::BodyOrder(const Rigidbody* a, const Rigidbody* b) {
    return a->depth_ != b->depth_ ? a->depth_ < b->depth_ : a->order_ < b->order_;
}
bool PhysicsWorld::JointOrder(const Joint* a, const Joint* b) { return a->order_ < b->order_; }

namespace {
// No two items of a list share an order number, so every sort gives the same result; a queue that
// arrives in order (the usual case from one step to the next) is only checked. The comparison goes in
// as a lambda so that the sort inlines it.
template <class T, class Less> void SortInOrder(std::vector<T*>& v, Less less) {
    if (!std::is_sorted(v.begin(), v.end(), less)) std::sort(v.begin(), v.end(), less);
}
}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components that outlive static destruction still find it.
    static PhysicsWorld* w = new PhysicsWorld();
    return *w;
}

// These two hooks are Bullet globals, so they hold for the whole process and need setting just
// once, before any step runs.
PhysicsWorld::PhysicsWorld() {
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gCalculateCombinedFrictionCallback = &AverageFriction;
}

btDefaultCollisionConstructionInfo PhysicsWorld::CollisionConstruction() {
    btDefaultCollisionConstructionInfo info;
    // Bullet's defaults pool 4096 contact manifolds and 4096 collision algorithms up front (about
    // 4 MiB). A level has a few hundred touching pairs at most; beyond the pool Bullet allocates one
    // by one, so this bounds only what is reserved, not what can touch.
    info.m_defaultMaxPersistentManifoldPoolSize = 512;
    info.m_defaultMaxCollisionAlgorithmPoolSize = 512;
    return info;
}

void PhysicsWorld::EnsureWorld() {
    if (world_) return;
    config_ = std::make_unique<btDefaultCollisionConfiguration>(CollisionConstruction());
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<ActiveListingWorld>(*this, dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(bt::V(gravity_));
    // Static objects keep their boxes until code moves them (we update those ourselves).
    world_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    if (world_) world_->setGravity(bt::V(g));
    for (Rigidbody* rb : bodies_) {
        rb->appliedGravity_ = -1;
        rb->settingsStale_ = true;
        QueueBody(rb);
    }
}

template <class T>
void PhysicsWorld::Enqueue(T* item, std::vector<T*>& queue) {
    ++changes_;
    if (!item->live_ || item->queued_) return;
    item->queued_ = true;
    queue.push_back(item);
}

void PhysicsWorld::QueueCollider(Collider* c) { Enqueue(c, queuedColliders_); }
void PhysicsWorld::QueueBody(Rigidbody* rb) { Enqueue(rb, queuedBodies_); }
void PhysicsWorld::QueueJoint(Joint* j) { Enqueue(j, queuedJoints_); }

void PhysicsWorld::NoteActive(Rigidbody* rb) {
    if (rb->activeStep_ == step_) return;
    rb->activeStep_ = step_;
    activeBodies_.push_back(rb);
}

// Relies on parts_ having the same order as the children of the compound, which RebuildBodyShape
// sets up. Objects without one of the two tags, such as the sphere query's probe, give null.
Collider* PhysicsWorld::ColliderOf(const btCollisionObject* o, int childIndex) {
    if (!o) return nullptr;
    switch (o->getUserIndex()) {
        case kCollider: return static_cast<Collider*>(o->getUserPointer());
        case kBody: {
            auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
            if (rb->parts_.empty()) return nullptr;
            if (!rb->compoundUsed_) return rb->parts_[0];
            if (childIndex >= 0 && childIndex < static_cast<int>(rb->parts_.size())) return rb->parts_[static_cast<size_t>(childIndex)];
            return nullptr;
        }
        default: return nullptr;
    }
}

void PhysicsWorld::CollidersOf(const btCollisionObject* o, std::vector<Collider*>& out) {
    if (!o) return;
    if (o->getUserIndex() == kCollider) {
        out.push_back(static_cast<Collider*>(o->getUserPointer()));
    } else if (o->getUserIndex() == kBody) {
        const auto* rb = static_cast<const Rigidbody*>(o->getUserPointer());
        out.insert(out.end(), rb->parts_.begin(), rb->parts_.end());
    }
}

Collider* PhysicsWorld::ColliderAt(const btCollisionObject* o, int childIndex, const btVector3& point) {
    if (Collider* c = ColliderOf(o, childIndex)) return c;
    if (!o || o->getUserIndex() != kBody) return nullptr;
    auto* rb = static_cast<Rigidbody*>(o->getUserPointer());
    Collider* best = nullptr;
    float bestDistance = 0;
    const Vector3 p = bt::V(point);
    for (Collider* part : rb->parts_) {
        const float d = glm::length(part->ClosestPoint(p) - p);
        if (!best || d < bestDistance) {
            best = part;
            bestDistance = d;
        }
    }
    return best;
}

// The margin of 0.05 on every side also catches bodies that rest on the box without their own
// boxes quite overlapping it.
void PhysicsWorld::WakeAround(const btVector3& mn, const btVector3& mx) {
    if (!world_) return;
    WakeCallback cb;
    broadphase_->aabbTest(mn - btVector3(0.05f, 0.05f, 0.05f), mx + btVector3(0.05f, 0.05f, 0.05f), cb);
}

// ---- colliders ----

static Rigidbody* NearestBody(const Collider* c) {
    // The walk starts at the collider's own object, so a body there wins over one on a parent.
    // Disabled or dying bodies are passed over, which lets the collider join one further up.
    for (const GameObject* g = c->gameObject; g; g = g->parentObject())
        for (const auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->destroyRequested() && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

void PhysicsWorld::ColliderOn(Collider* c) {
    EnsureWorld();
    ++changes_;
    c->live_ = true;
    c->order_ = ++nextOrder_;
    c->transform->AddListener(c);
    colliders_.push_back(c);
    Resolve(c);
    // What it was told while off (a move, a new mesh) is brought in at the next sync.
    QueueCollider(c);
}

void PhysicsWorld::ColliderOff(Collider* c) {
    ++changes_;
    Detach(c);
    c->transform->RemoveListener(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    if (c->queued_) {
        EraseOne(queuedColliders_, c);
        c->queued_ = false;
    }
    c->live_ = false;
    c->shape_.reset();
    c->hasBuiltKey_ = false;
}

void PhysicsWorld::Resolve(Collider* c) {
    Detach(c);
    c->appliedTrigger_ = c->isTrigger;
    if (!c->live_ || !c->gameObject->activeInHierarchy()) return;
    Rigidbody* rb = c->CanBePartOfBody() ? NearestBody(c) : nullptr;
    if (rb && rb->live_ && !c->isTrigger) {
        c->owner_ = rb;
        c->isPart_ = true;
        c->shapeStale_ = true;
        rb->parts_.push_back(c);
        rb->shapeDirty_ = true;
        QueueBody(rb);
        return;
    }
    c->owner_ = rb && rb->live_ ? rb : nullptr;
    c->isPart_ = false;
    if (c->owner_) c->owner_->riders_.push_back(c);
    BuildColliderShape(c);
    AddStandalone(c);
}

void PhysicsWorld::Detach(Collider* c) {
    if (c->isPart_ && c->owner_) {
        Rigidbody* rb = c->owner_;
        auto& p = rb->parts_;
        p.erase(std::remove(p.begin(), p.end(), c), p.end());
        c->owner_ = nullptr;
        c->isPart_ = false;
        // At once: the body's shape must not keep pointing at this collider's shape.
        if (rb->live_ && rb->body_) RebuildBodyShape(rb);
    } else {
        if (c->owner_) EraseOne(c->owner_->riders_, c);
        RemoveStandalone(c);
    }
    c->owner_ = nullptr;
    c->isPart_ = false;
}

// Packs everything that would require a new shape into one array: slots 0 to 9 the shape's own
// key, 10 to 12 the signed scale, 13 the trigger flag and 14 to 20 the pose within the body.
// Unused slots stay zero so that they compare equal.
static FullKey KeyOf(const Collider* c, const Collider::Key& shapeKey, bool isPart, const Rigidbody* owner) {
    FullKey k{};
    std::copy(shapeKey.begin(), shapeKey.end(), k.begin());
    const Vector3 s = c->transform->lossyScale();
    k[10] = s.x;
    k[11] = s.y;
    k[12] = s.z;
    k[13] = c->isTrigger ? 1.0f : 0.0f;
    // Only a part on another object needs its pose in the key, as it is baked into the compound. A
    // standalone collider that moves is simply placed again, without a rebuild.
    if (isPart && owner && owner->gameObject != c->gameObject) {
        const btTransform rel = PoseOf(owner->transform).inverse() * PoseOf(c->transform);
        const btVector3& o = rel.getOrigin();
        const btQuaternion q = rel.getRotation();
        k[14] = o.x();
        k[15] = o.y();
        k[16] = o.z();
        k[17] = q.x();
        k[18] = q.y();
        k[19] = q.z();
        k[20] = q.w();
    }
    return k;
}

void PhysicsWorld::BuildColliderShape(Collider* c) {
    const Vector3 scale = glm::abs(c->transform->lossyScale());
    btTransform offset;
    offset.setIdentity();
    c->shape_.reset();  // before building: a mesh shape's arrays are rebuilt in place
    c->shape_ = c->BuildShape(scale, offset);
    if (!c->offset_) c->offset_ = std::make_unique<btTransform>();
    *c->offset_ = offset;
    c->thinRadius_ = c->ThinRadius(scale);
    // The key includes the pose relative to the owner, so isPart_ and owner_ must be set before
    // this function is called.
    c->builtKey_ = KeyOf(c, c->ShapeKey(), c->isPart_, c->owner_);
    c->hasBuiltKey_ = true;
    c->shapeStale_ = false;
}

void PhysicsWorld::AddStandalone(Collider* c) {
    // No shape, for example from an empty mesh, means no object; the other standalone functions
    // treat a null object_ as nothing to do.
    if (!c->shape_ || !world_) return;
    auto obj = std::make_unique<btCollisionObject>();
    obj->setCollisionShape(c->shape_.get());
    obj->setUserPointer(c);
    obj->setUserIndex(kCollider);
    int flags = btCollisionObject::CF_STATIC_OBJECT;
    if (c->isTrigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    obj->setCollisionFlags(flags);
    obj->setFriction(c->friction);
    obj->setRestitution(c->bounciness);
    // Bullet skips pairs in which neither object is active, so a body asleep on this collider
    // costs no contact work.
    obj->forceActivationState(ISLAND_SLEEPING);
    obj->setWorldTransform(PoseOf(c->transform) * *c->offset_);
    const int group = c->isTrigger ? (c->owner_ ? kBodyTrigger : kStaticTrigger) : kStatic;
    world_->addCollisionObject(obj.get(), group, MaskOf(group));
    c->object_ = std::move(obj);
    // A new solid object may overlap sleeping bodies, which wouldn't notice it until woken.
    // Triggers push nothing, so they wake nothing.
    if (!c->isTrigger) {
        btVector3 mn, mx;
        c->object_->getCollisionShape()->getAabb(c->object_->getWorldTransform(), mn, mx);
        WakeAround(mn, mx);
    }
}

void PhysicsWorld::RemoveStandalone(Collider* c) {
    if (!c->object_) return;
    if (world_) {
        // Whatever rests on this collider loses its support and must wake to fall. The box is read
        // while the object still exists.
        if (!c->isTrigger) {
            btVector3 mn, mx;
            c->object_->getCollisionShape()->getAabb(c->object_->getWorldTransform(), mn, mx);
            WakeAround(mn, mx);
        }
        world_->removeCollisionObject(c->object_.get());
    }
    c->object_.reset();
}

// Wakes the space covered by both the old and the new box, so bodies it leaves behind and bodies
// it arrives at both react. A floor moving from x 0..1 to 5..6 wakes everything from 0 to 6.
void PhysicsWorld::PlaceStandalone(Collider* c) {
    if (!c->object_) return;
    btCollisionObject* o = c->object_.get();
    const bool solid = !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    btVector3 mn0, mx0;
    if (solid) o->getCollisionShape()->getAabb(o->getWorldTransform(), mn0, mx0);
    o->setWorldTransform(PoseOf(c->transform) * *c->offset_);
    // Needed after each move, since the world is told not to refresh all boxes itself and queries
    // would look in the old place.
    world_->updateSingleAabb(o);
    if (solid) {
        btVector3 mn1, mx1;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), mn1, mx1);
        mn0.setMin(mn1);
        mx0.setMax(mx1);
        WakeAround(mn0, mx0);
    }
}

void PhysicsWorld::SyncCollider(Collider* c) {
    const bool moved = c->moved_;
    const bool settings = c->settingsStale_;
    c->moved_ = false;
    c->settingsStale_ = false;
    if (c->isTrigger != c->appliedTrigger_) {
        Resolve(c);
        return;
    }
    if (c->isPart_) {
        if (c->shapeStale_ || !c->hasBuiltKey_ || !KeysEqual(KeyOf(c, c->ShapeKey(), true, c->owner_), c->builtKey_)) {
            c->shapeStale_ = true;
            c->owner_->shapeDirty_ = true;
            QueueBody(c->owner_);
        }
        // Its bounce, friction or ricochet may have changed the body's material.
        if (settings) {
            c->owner_->materialStale_ = true;
            QueueBody(c->owner_);
        }
        return;
    }
    if (c->shapeStale_ || !c->hasBuiltKey_ || !KeysEqual(KeyOf(c, c->ShapeKey(), false, c->owner_), c->builtKey_)) {
        RemoveStandalone(c);
        c->shape_.reset();
        BuildColliderShape(c);
        AddStandalone(c);
        return;
    }
    if (c->object_) {
        c->object_->setFriction(c->friction);
        c->object_->setRestitution(c->bounciness);
    }
    // Only a real move places it (and wakes what rests on it): sleeping bodies must stay asleep.
    if (moved) PlaceStandalone(c);
}

// ---- bodies ----

void PhysicsWorld::BodyOn(Rigidbody* rb) {
    EnsureWorld();
    ++changes_;
    rb->live_ = true;
    rb->order_ = ++nextOrder_;
    rb->transform->AddListener(rb);
    rb->depth_ = Depth(rb->gameObject);
    auto at = std::upper_bound(bodies_.begin(), bodies_.end(), rb, [](const Rigidbody* a, const Rigidbody* b) { return a->depth_ < b->depth_; });
    bodies_.insert(at, rb);

    btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, &Placeholder(), btVector3(1, 1, 1));
    rb->body_ = std::make_unique<btRigidBody>(info);
    btRigidBody* body = rb->body_.get();
    body->setUserPointer(rb);
    body->setUserIndex(kBody);
    body->setFlags(body->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    const btTransform pose = PoseOf(rb->transform);
    body->setWorldTransform(pose);
    body->setInterpolationWorldTransform(pose);
    rb->appliedKinematic_ = false;
    rb->appliedMass_ = rb->appliedDrag_ = rb->appliedAngularDrag_ = rb->appliedFixedDt_ = -1;
    rb->appliedGravity_ = rb->appliedConstraints_ = -1;
    rb->moved_ = false;
    rb->settingsStale_ = rb->materialStale_ = false;

    // Colliders already on this object or below it (without a nearer body) join this body.
    for (Collider* c : rb->gameObject->GetComponentsInChildren<Collider>())
        if (c->live_ && c->owner_ != rb && NearestBody(c) == rb) Resolve(c);
    rb->ApplySettings();
    RebuildBodyShape(rb);
    if (!rb->appliedKinematic_) {
        body->setLinearVelocity(bt::V(rb->keptVelocity_));
        body->setAngularVelocity(bt::V(rb->keptAngularVelocity_));
    }
    allJointsStale_ = true;
}

void PhysicsWorld::BodyOff(Rigidbody* rb) {
    ++changes_;
    btRigidBody* body = rb->body_.get();
    if (rb->queued_) {
        EraseOne(queuedBodies_, rb);
        rb->queued_ = false;
    }
    EraseOne(ricochetBodies_, rb);
    if (body) {
        rb->keptVelocity_ = bt::V(body->getLinearVelocity());
        rb->keptAngularVelocity_ = bt::V(body->getAngularVelocity());
        DropJointsOf(body);
        if (body->isInWorld()) {
            btVector3 mn, mx;
            body->getAabb(mn, mx);
            world_->removeRigidBody(body);
            WakeAround(mn, mx);
        }
    }
    std::vector<Collider*> parts = std::move(rb->parts_);
    rb->parts_.clear();
    for (Collider* c : parts) {
        c->owner_ = nullptr;
        c->isPart_ = false;
    }
    rb->live_ = false;
    rb->transform->RemoveListener(rb);
    bodies_.erase(std::remove(bodies_.begin(), bodies_.end(), rb), bodies_.end());
    rb->body_.reset();
    rb->compound_.reset();
    rb->compoundUsed_ = false;
    // Its colliders become static, or join a body further up; so do the triggers riding on it.
    for (Collider* c : parts)
        if (c->live_) Resolve(c);
    std::vector<Collider*> riders = std::move(rb->riders_);
    rb->riders_.clear();
    SortInOrder(riders, [](const Collider* a, const Collider* b) { return ColliderOrder(a, b); });
    for (Collider* c : riders) {
        c->owner_ = nullptr;  // already off its list
        Resolve(c);
    }
    allJointsStale_ = true;
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* rb) {
    const int group = rb->appliedKinematic_ ? kKinematic : kDynamic;
    world_->addRigidBody(rb->body_.get(), group, MaskOf(group));
}

// Rebuilds the shape from the current parts and puts the body back in the world. Leaving the world
// first drops the pairs cached for the old shape, and adding it again picks the group from the
// current kinematic state.
void PhysicsWorld::RebuildBodyShape(Rigidbody* rb) {
    btRigidBody* body = rb->body_.get();
    if (!body) return;
    const bool inWorld = body->isInWorld();
    if (inWorld) {
        btVector3 mn, mx;
        body->getAabb(mn, mx);
        world_->removeRigidBody(body);
        WakeAround(mn, mx);
    }
    // From here until the new shape is set, the body points at the placeholder and not at memory
    // freed below. The compound goes next, since it points at the parts' shapes.
    body->setCollisionShape(&Placeholder());
    rb->compound_.reset();
    for (Collider* p : rb->parts_)
        if (p->shapeStale_ || !p->shape_) {
            p->shape_.reset();
            BuildColliderShape(p);
        }
    std::vector<Collider*>& parts = rb->parts_;
    // Parts without a shape are dropped so that position in parts_ equals child index. Sorting by
    // ID makes the child order independent of the order in which colliders joined.
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](Collider* p) { return !p->shape_; }), parts.end());
    std::sort(parts.begin(), parts.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });

    const btTransform bodyPose = PoseOf(rb->transform);
    auto childPose = [&](const Collider* p) {
        // Uses an exact identity for a part on the body's own object. Multiplying a pose by its
        // inverse would leave rounding errors and fail the exact comparison below.
        const btTransform rel = p->gameObject == rb->gameObject ? btTransform::getIdentity() : bodyPose.inverse() * PoseOf(p->transform);
        return rel * *p->offset_;
    };
    btCollisionShape* shape = nullptr;
    rb->compoundUsed_ = false;
    if (parts.empty()) {
        rb->compound_ = std::make_unique<btEmptyShape>();
        shape = rb->compound_.get();
    } else if (parts.size() == 1 && childPose(parts[0]) == btTransform::getIdentity()) {
        // A single part that sits exactly at the body's origin is used directly, which saves a
        // compound layer. ColliderOf then needs no child index.
        shape = parts[0]->shape_.get();
    } else {
        auto compound = std::make_unique<btCompoundShape>(true, static_cast<int>(parts.size()));
        for (Collider* p : parts) compound->addChildShape(childPose(p), p->shape_.get());
        shape = compound.get();
        rb->compound_ = std::move(compound);
        rb->compoundUsed_ = true;
    }
    body->setCollisionShape(shape);
    int flags = body->getCollisionFlags();
    // A body without colliders still moves and can carry joints, but must not push anything.
    if (parts.empty()) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    else flags &= ~btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body->setCollisionFlags(flags);
    UpdateMaterial(rb);
    rb->shapeDirty_ = false;
    rb->appliedMass_ = -1;  // inertia follows the new shape
    rb->ApplySettings();
    if (rb->live_) {
        AddBodyToWorld(rb);
        body->activate(true);
    }
}

// One material per Bullet body: the average of its colliders' (editor fields, read before every step).
void PhysicsWorld::UpdateMaterial(Rigidbody* rb) {
    if (!rb->body_ || rb->parts_.empty()) return;
    float friction = 0, bounce = 0;
    for (Collider* p : rb->parts_) {
        friction += p->friction;
        bounce += p->bounciness;
    }
    const float n = static_cast<float>(rb->parts_.size());
    rb->body_->setFriction(friction / n);
    rb->body_->setRestitution(bounce / n);
    const bool ricochet = std::any_of(rb->parts_.begin(), rb->parts_.end(), [](const Collider* p) -> bool { return p->ricochet; });
    if (ricochet != IsRicochet(rb->body_.get())) {
        if (ricochet) ricochetBodies_.insert(std::upper_bound(ricochetBodies_.begin(), ricochetBodies_.end(), rb, BodyOrder), rb);
        else EraseOne(ricochetBodies_, rb);
    }
    rb->body_->setUserIndex2(ricochet ? kRicochetMaterial : 0);
}

namespace {

inline bool SameBits(const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0; }
bool SameBits(const btTransform& a, const btTransform& b) {
    return SameBits(a.getOrigin(), b.getOrigin()) && SameBits(a.getBasis()[0], b.getBasis()[0]) &&
           SameBits(a.getBasis()[1], b.getBasis()[1]) && SameBits(a.getBasis()[2], b.getBasis()[2]);
}

// A kinematic body told it moved (its figure's animation set its bones) but standing exactly where
// Bullet has it, with the very box the broadphase holds for it in its moving tree: updating that box
// would change nothing Bullet reads (the box, the trees, the pairs), only the body's place in the
// broadphase's lists of recently moved proxies, which the step's own update of every active body,
// before anything reads them, sets the same either way.
bool StandsAsBulletHasIt(const btRigidBody& body, const btTransform& pose) {
    if (!body.isKinematicObject() || body.getActivationState() != DISABLE_DEACTIVATION) return false;
    if (!SameBits(pose, body.getWorldTransform())) return false;
    const auto* proxy = static_cast<const btDbvtProxy*>(body.getBroadphaseHandle());
    if (!proxy || proxy->stage == btDbvtBroadphase::STAGECOUNT) return false;
    // The box btCollisionWorld::updateSingleAabb would give it.
    btVector3 mn, mx;
    body.getCollisionShape()->getAabb(body.getWorldTransform(), mn, mx);
    const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
    mn -= threshold;
    mx += threshold;
    return (mx - mn).length2() < btScalar(1e12) && SameBits(mn, proxy->m_aabbMin) && SameBits(mx, proxy->m_aabbMax);
}

}  // namespace

void PhysicsWorld::PushBodyPose(Rigidbody* rb) {
    rb->moved_ = false;
    btRigidBody* body = rb->body_.get();
    if (!body) return;
    const btTransform pose = PoseOf(rb->transform);
    if (body->isInWorld() && StandsAsBulletHasIt(*body, pose)) return;
    body->setWorldTransform(pose);
    if (!rb->appliedKinematic_) {
        body->setInterpolationWorldTransform(pose);
        body->activate(true);
    }
    if (body->isInWorld()) world_->updateSingleAabb(body);
}

// ---- joints ----

void PhysicsWorld::JointOn(Joint* j) {
    EnsureWorld();
    ++changes_;
    j->live_ = true;
    j->order_ = ++nextOrder_;
    joints_.push_back(j);
    QueueJoint(j);
    jointCameOn_ = true;
}

void PhysicsWorld::JointOff(Joint* j) {
    ++changes_;
    if (j->constraint_) {
        world_->removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        for (btRigidBody* b : {j->a_, j->b_})
            if (b) b->activate(true);
    }
    j->a_ = j->b_ = nullptr;
    if (j->queued_) {
        EraseOne(queuedJoints_, j);
        j->queued_ = false;
    }
    j->live_ = false;
    joints_.erase(std::remove(joints_.begin(), joints_.end(), j), joints_.end());
}

void PhysicsWorld::DropJointsOf(btRigidBody* body) {
    for (Joint* j : joints_)
        if (j->constraint_ && (j->a_ == body || j->b_ == body)) {
            world_->removeConstraint(j->constraint_.get());
            j->constraint_.reset();
            j->a_ = j->b_ = nullptr;
        }
    allJointsStale_ = true;
}

void PhysicsWorld::SyncJoint(Joint* j, bool changed) {
    auto usable = [](Rigidbody* rb) -> btRigidBody* {
        return rb && rb->live_ && rb->body_ && rb->body_->isInWorld() ? rb->body_.get() : nullptr;
    };
    Rigidbody* own = j->gameObject->GetComponent<Rigidbody>();
    Rigidbody* other = j->connectedBody.Get();
    btRigidBody* a = j->live_ ? usable(own) : nullptr;
    btRigidBody* b = j->live_ && other != own ? usable(other) : nullptr;
    // A new anchor, axis or collision setting makes the joint start acting afresh from where its
    // bodies stand; new limits hold from the frames it has.
    const bool newFrame = changed && j->constraint_ &&
                          (j->builtAnchor_ != j->anchor.get() || j->builtAxis_ != j->axis.get() ||
                           j->builtSecondary_ != j->SecondaryAxis() || j->builtCollision_ != j->enableCollision);
    if (j->constraint_ && (j->a_ != a || j->b_ != b || newFrame)) {
        world_->removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        j->a_ = j->b_ = nullptr;
    }
    if (j->constraint_) {
        if (changed) {
            j->ApplyLimits(*j->constraint_);
            a->activate(true);
            b->activate(true);
        }
        return;
    }
    if (!a || !b) return;
    if (changed) {
        a->activate(true);
        b->activate(true);
    }
    j->builtAnchor_ = j->anchor;
    j->builtAxis_ = j->axis;
    j->builtSecondary_ = j->SecondaryAxis();
    j->builtCollision_ = j->enableCollision;
    const Quaternion rot = j->transform->rotation();
    Vector3 axis = Normalized(rot * j->axis.get());
    if (axis == vec::zero) axis = rot * vec::right;
    Vector3 second = rot * j->SecondaryAxis();
    second = Normalized(second - axis * glm::dot(second, axis));
    if (second == vec::zero) {
        second = Normalized(glm::cross(axis, std::fabs(axis.y) < 0.9f ? vec::up : vec::right));
    }
    Vector3 x, y, z;
    if (j->FrameAxis() == 2) {
        z = axis;
        x = second;
        y = glm::cross(z, x);
    } else {
        x = axis;
        y = second;
        z = glm::cross(x, y);
    }
    const btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform frame(basis, bt::V(j->transform->TransformPoint(j->anchor)));
    const btTransform frameA = a->getWorldTransform().inverse() * frame;
    const btTransform frameB = b->getWorldTransform().inverse() * frame;
    j->constraint_ = j->Make(*a, *b, frameA, frameB);
    if (!j->constraint_) return;
    j->ApplyLimits(*j->constraint_);
    world_->addConstraint(j->constraint_.get(), !j->enableCollision);
    j->a_ = a;
    j->b_ = b;
}

// ---- stepping ----

void PhysicsWorld::Sync(bool full) {
    if (!world_) return;
    if (full && Time::fixedDeltaTime() != syncedFixedDt_) {
        // The damping Bullet is given depends on the step.
        syncedFixedDt_ = Time::fixedDeltaTime();
        for (Rigidbody* rb : bodies_) {
            rb->settingsStale_ = true;
            QueueBody(rb);
        }
    }
    // Colliders first: a move or a new shape at once (queries see it), a setting change at the step.
    if (!queuedColliders_.empty()) {
        syncingColliders_.swap(queuedColliders_);
        SortInOrder(syncingColliders_, [](const Collider* a, const Collider* b) { return ColliderOrder(a, b); });
        for (Collider* c : syncingColliders_) {
            if (!full && !c->moved_ && !c->shapeStale_) {
                queuedColliders_.push_back(c);
                continue;
            }
            c->queued_ = false;
            SyncCollider(c);
        }
        syncingColliders_.clear();
    }
    // Then bodies, parents first: settings and materials at the step, shape and pose at once.
    if (!queuedBodies_.empty()) {
        syncingBodies_.swap(queuedBodies_);
        SortInOrder(syncingBodies_, [](const Rigidbody* a, const Rigidbody* b) { return BodyOrder(a, b); });
        for (Rigidbody* rb : syncingBodies_) {
            if (full) {
                if (rb->settingsStale_) rb->ApplySettings();
                if (rb->materialStale_) UpdateMaterial(rb);
                rb->settingsStale_ = rb->materialStale_ = false;
            }
            if (rb->shapeDirty_) RebuildBodyShape(rb);
            if (rb->moved_) PushBodyPose(rb);
            if (rb->settingsStale_ || rb->materialStale_) queuedBodies_.push_back(rb);
            else rb->queued_ = false;
        }
        syncingBodies_.clear();
    }
    // Then joints: every one when a body came or went, else those that came on or changed.
    auto syncJoint = [this](Joint* j) {
        const bool changed = j->settingsChanged_;
        j->settingsChanged_ = false;
        j->queued_ = false;
        SyncJoint(j, changed);
    };
    if (allJointsStale_) {
        allJointsStale_ = jointCameOn_ = false;
        queuedJoints_.clear();
        for (size_t i = 0; i < joints_.size(); ++i) syncJoint(joints_[i]);
    } else if ((full || jointCameOn_) && !queuedJoints_.empty()) {
        jointCameOn_ = false;
        syncingJoints_.swap(queuedJoints_);
        SortInOrder(syncingJoints_, [](const Joint* a, const Joint* b) { return JointOrder(a, b); });
        for (Joint* j : syncingJoints_) syncJoint(j);
        syncingJoints_.clear();
    }
}

void PhysicsWorld::Simulate(float scaledSeconds) {
    const double fixed = Time::fixedDeltaTime();
    if (scaledSeconds > 0) accumulator_ += scaledSeconds;
    int steps = 0;
    while (accumulator_ + 1e-7 >= fixed && steps < Physics::kMaxStepsPerFrame) {
        accumulator_ -= fixed;
        Step(static_cast<float>(fixed));
        ++steps;
    }
    // A long frame runs at most the capped steps; the rest of its time is dropped, not owed.
    if (accumulator_ >= fixed) accumulator_ = std::fmod(accumulator_, fixed);
    if (accumulator_ < 0) accumulator_ = 0;
}

void PhysicsWorld::Step(float dt) {
    if (!world_) return;  // nothing has come on: nothing moves, touches or is reported
    ++changes_;
    Sync(true);
    ++step_;
    activeBodies_.clear();
    NoteRicochetBodies();
    world_->stepSimulation(dt, 0, dt);
    Ricochet(dt);
    WriteBack();
    CollectContacts();
    Deliver();
}

void PhysicsWorld::WriteBack() {
    // Only the bodies the step left active have moved. Parents first: a parent's pose carries its
    // children's transforms along, and each child then takes its own.
    SortInOrder(activeBodies_, [](const Rigidbody* a, const Rigidbody* b) { return BodyOrder(a, b); });
    ridersToPlace_.clear();
    writingBack_ = true;
    Transform::BeginPlacementPass();
    for (Rigidbody* rb : activeBodies_) {
        btRigidBody* body = rb->body_.get();
        if (!body || rb->appliedKinematic_ || !body->isInWorld() || !body->isActive()) continue;
        const btTransform& t = body->getWorldTransform();
        writing_ = rb;
        rb->transform->SetPositionAndRotation(bt::V(t.getOrigin()), bt::Q(t.getRotation()));
        writing_ = nullptr;
        rb->moved_ = false;
        ridersToPlace_.insert(ridersToPlace_.end(), rb->riders_.begin(), rb->riders_.end());
    }
    Transform::EndPlacementPass();
    writingBack_ = false;
    activeBodies_.clear();
    // Triggers riding on the bodies that moved follow them.
    SortInOrder(ridersToPlace_, [](const Collider* a, const Collider* b) { return ColliderOrder(a, b); });
    for (Collider* c : ridersToPlace_)
        if (c->object_) PlaceStandalone(c);
}

void PhysicsWorld::CollectContacts() {
    contacts_.clear();
    const int n = dispatcher_->getNumManifolds();
    // Whether a collision object's collider depends on the point (a body made of several parts).
    auto perPoint = [](const btCollisionObject* o) {
        return o->getUserIndex() == kBody && static_cast<const Rigidbody*>(o->getUserPointer())->compoundUsed_;
    };
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        const bool each0 = perPoint(o0), each1 = perPoint(o1);
        // The pair as it stands for every point of the manifold, unless a side is made of parts.
        Contact pair;
        bool pairValid = false;
        auto makePair = [](Collider* c0, Collider* c1, Contact& ct) {
            if (!c0 || !c1 || c0 == c1) return false;
            // A body does not touch itself (a trigger riding on it, say).
            if (c0->owner_ && c0->owner_ == c1->owner_) return false;
            ct.swapped = !(c0->GetInstanceID() < c1->GetInstanceID());
            ct.ca = ct.swapped ? c1 : c0;
            ct.cb = ct.swapped ? c0 : c1;
            ct.a = ct.ca->GetInstanceID();
            ct.b = ct.cb->GetInstanceID();
            return true;
        };
        if (!each0 && !each1) {
            pairValid = makePair(ColliderOf(o0, 0), ColliderOf(o1, 0), pair);
            if (!pairValid) continue;
        }
        if (pairValid) {
            // One pair for the whole manifold: only its nearest point can matter (the first of equals).
            int nearest = 0;
            for (int k = 1; k < np; ++k)
                if (m->getContactPoint(k).getDistance() < m->getContactPoint(nearest).getDistance()) nearest = k;
            pair.point = &m->getContactPoint(nearest);
            pair.distance = pair.point->getDistance();
            contacts_.push_back(pair);
            continue;
        }
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Contact ct;
            if (!makePair(ColliderAt(o0, pt.m_index0, pt.getPositionWorldOnA()), ColliderAt(o1, pt.m_index1, pt.getPositionWorldOnB()), ct))
                continue;
            ct.distance = pt.getDistance();
            ct.point = &pt;
            contacts_.push_back(ct);
        }
    }
    std::sort(contacts_.begin(), contacts_.end(), [](const Contact& x, const Contact& y) {
        if (x.a != y.a) return x.a < y.a;
        if (x.b != y.b) return x.b < y.b;
        return x.distance < y.distance;
    });
    auto less = [](const Touch& x, const Touch& y) { return x.a != y.a ? x.a < y.a : x.b < y.b; };
    nextTouching_.clear();
    events_.clear();
    for (size_t i = 0; i < contacts_.size(); ++i) {
        if (i > 0 && contacts_[i].a == contacts_[i - 1].a && contacts_[i].b == contacts_[i - 1].b) continue;
        const Contact& ct = contacts_[i];
        const Touch key{ct.a, ct.b};
        const bool was = std::binary_search(touching_.begin(), touching_.end(), key, less);
        // A ricochet body reached the surface in this step (its contact was still ahead at the start).
        const Struck* struck = StruckPair(ct.a, ct.b);
        if (!was && ct.distance > kEnterSlop && !struck) continue;
        nextTouching_.push_back(key);
        if (was) continue;
        Event e;
        e.trigger = ct.ca->isTrigger || ct.cb->isTrigger;
        e.a = ct.ca;
        e.b = ct.cb;
        Rigidbody* ra = ct.ca->attachedRigidbody();
        Rigidbody* rbB = ct.cb->attachedRigidbody();
        e.ra = ra;
        e.rb = rbB;
        if (ra) e.va = ra->velocity();
        if (rbB) e.vb = rbB->velocity();
        // A ricochet body reports the velocity it struck with, not the one it leaves with.
        if (struck) (struck->self == ct.a ? e.va : e.vb) = struck->velocity;
        const btManifoldPoint& pt = *ct.point;
        const Vector3 normal = bt::V(pt.m_normalWorldOnB);
        e.normalOnB = ct.swapped ? -normal : normal;  // from cb toward ca
        e.point = (bt::V(pt.getPositionWorldOnA()) + bt::V(pt.getPositionWorldOnB())) * 0.5f;
        events_.push_back(e);
    }
    touching_.swap(nextTouching_);
    struck_.clear();
}

namespace {

// A buffer kept between deliveries: one taken while another is in use (a handler's own delivery)
// starts empty, and the larger of the two is kept.
template <class T> class KeptBuffer {
public:
    explicit KeptBuffer(std::vector<T>& spare) : spare_(spare) { items.swap(spare_); }
    ~KeptBuffer() {
        items.clear();
        if (items.capacity() > spare_.capacity()) items.swap(spare_);
    }
    std::vector<T> items;

private:
    std::vector<T>& spare_;
};

std::vector<Ref<Component>> g_spareTargets;

// Every component of the collider's object, and of its body's object when that is another one.
template <class F> void SendTo(Collider* self, Rigidbody* selfBody, const char* what, F&& call) {
    GameObject* objects[2] = {self->gameObject, selfBody && selfBody->gameObject != self->gameObject ? selfBody->gameObject : nullptr};
    KeptBuffer<Ref<Component>> targets(g_spareTargets);
    for (GameObject* g : objects) {
        if (!g || g->destroyRequested() || !g->activeInHierarchy()) continue;
        for (const auto& c : g->components()) targets.items.emplace_back(c.get());
    }
    for (Ref<Component>& ref : targets.items) {
        Component* c = ref.Get();
        if (!c || c->destroyRequested() || !c->awoken() || !c->gameObject->activeInHierarchy()) continue;
        World::Call(c, what, [&] { call(c); });
    }
}

}  // namespace

void PhysicsWorld::Deliver() {
    // The step's events are set aside (handlers may query, and so sync, but never step); the buffer
    // they came in goes back to events_ for the next step.
    KeptBuffer<Event> events(spareEvents_);
    events.items.swap(events_);
    for (const Event& e : events.items) {
        for (int side = 0; side < 2; ++side) {
            Collider* self = side == 0 ? e.a.Get() : e.b.Get();
            Collider* other = side == 0 ? e.b.Get() : e.a.Get();
            if (!self || !other) break;
            Rigidbody* selfBody = side == 0 ? e.ra.Get() : e.rb.Get();
            if (e.trigger) {
                SendTo(self, selfBody, "OnTriggerEnter", [other](Component* c) { c->OnTriggerEnter(other); });
            } else {
                Collision col;
                col.collider = other;
                col.gameObject = other->gameObject;
                col.transform = other->transform;
                col.rigidbody = side == 0 ? e.rb.Get() : e.ra.Get();
                col.otherVelocity = side == 0 ? e.vb : e.va;
                col.relativeVelocity = side == 0 ? e.va - e.vb : e.vb - e.va;
                col.point = e.point;
                col.normal = side == 0 ? e.normalOnB : -e.normalOnB;
                SendTo(self, selfBody, "OnCollisionEnter", [&col](Component* c) { c->OnCollisionEnter(col); });
            }
        }
    }
}

void PhysicsWorld::Reset() {
    ++changes_;
    accumulator_ = 0;
    touching_.clear();
    events_.clear();
    ricochetStarts_.clear();
    struck_.clear();
    SetGravity(Vector3(0, -9.81f, 0));
    allJointsStale_ = true;
    if (colliders_.empty() && bodies_.empty() && joints_.empty()) {
        world_.reset();
        solver_.reset();
        broadphase_.reset();
        dispatcher_.reset();
        config_.reset();
    }
}

}  // namespace engine
