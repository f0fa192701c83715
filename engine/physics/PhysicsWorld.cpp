#include "engine/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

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

btEmptyShape& Placeholder() {
    static btEmptyShape s;
    return s;
}

struct WakeCallback : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* o = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(o); body && !body->isStaticOrKinematicObject()) body->activate(true);
        return true;
    }
};

}  // namespace

PhysicsWorld& PhysicsWorld::Get() {
    // Never destroyed: components that outlive static destruction still find it.
    static PhysicsWorld* w = new PhysicsWorld();
    return *w;
}

PhysicsWorld::PhysicsWorld() {
    gCalculateCombinedRestitutionCallback = &AverageRestitution;
    gCalculateCombinedFrictionCallback = &AverageFriction;
}

void PhysicsWorld::EnsureWorld() {
    if (world_) return;
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(), config_.get());
    world_->setGravity(bt::V(gravity_));
    // Static objects keep their boxes until code moves them (we update those ourselves).
    world_->setForceUpdateAllAabbs(false);
}

void PhysicsWorld::SetGravity(const Vector3& g) {
    gravity_ = g;
    if (world_) world_->setGravity(bt::V(g));
    for (Rigidbody* rb : bodies_) rb->appliedGravity_ = -1;
}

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

void PhysicsWorld::WakeAround(const btVector3& mn, const btVector3& mx) {
    if (!world_) return;
    WakeCallback cb;
    broadphase_->aabbTest(mn - btVector3(0.05f, 0.05f, 0.05f), mx + btVector3(0.05f, 0.05f, 0.05f), cb);
}

// ---- colliders ----

static Rigidbody* NearestBody(const Collider* c) {
    for (const GameObject* g = c->gameObject; g; g = g->parentObject())
        for (const auto& comp : g->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(comp.get()); rb && !rb->destroyRequested() && rb->isActiveAndEnabled())
                return rb;
    return nullptr;
}

void PhysicsWorld::ColliderOn(Collider* c) {
    EnsureWorld();
    c->live_ = true;
    c->transform->AddListener(c);
    colliders_.push_back(c);
    Resolve(c);
    dirty_ = true;
}

void PhysicsWorld::ColliderOff(Collider* c) {
    Detach(c);
    c->transform->RemoveListener(c);
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), c), colliders_.end());
    c->live_ = false;
    c->shape_.reset();
    c->hasBuiltKey_ = false;
    dirty_ = true;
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
        dirty_ = true;
        return;
    }
    c->owner_ = rb && rb->live_ ? rb : nullptr;
    c->isPart_ = false;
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
        RemoveStandalone(c);
    }
    c->owner_ = nullptr;
    c->isPart_ = false;
}

static FullKey KeyOf(const Collider* c, const Collider::Key& shapeKey, bool isPart, const Rigidbody* owner) {
    FullKey k{};
    std::copy(shapeKey.begin(), shapeKey.end(), k.begin());
    const Vector3 s = c->transform->lossyScale();
    k[10] = s.x;
    k[11] = s.y;
    k[12] = s.z;
    k[13] = c->isTrigger ? 1.0f : 0.0f;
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
    c->builtKey_ = KeyOf(c, c->ShapeKey(), c->isPart_, c->owner_);
    c->hasBuiltKey_ = true;
    c->shapeStale_ = false;
}

void PhysicsWorld::AddStandalone(Collider* c) {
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
    obj->forceActivationState(ISLAND_SLEEPING);
    obj->setWorldTransform(PoseOf(c->transform) * *c->offset_);
    const int group = c->isTrigger ? (c->owner_ ? kBodyTrigger : kStaticTrigger) : kStatic;
    world_->addCollisionObject(obj.get(), group, MaskOf(group));
    c->object_ = std::move(obj);
    if (!c->isTrigger) {
        btVector3 mn, mx;
        c->object_->getCollisionShape()->getAabb(c->object_->getWorldTransform(), mn, mx);
        WakeAround(mn, mx);
    }
}

void PhysicsWorld::RemoveStandalone(Collider* c) {
    if (!c->object_) return;
    if (world_) {
        if (!c->isTrigger) {
            btVector3 mn, mx;
            c->object_->getCollisionShape()->getAabb(c->object_->getWorldTransform(), mn, mx);
            WakeAround(mn, mx);
        }
        world_->removeCollisionObject(c->object_.get());
    }
    c->object_.reset();
}

void PhysicsWorld::PlaceStandalone(Collider* c) {
    if (!c->object_) return;
    btCollisionObject* o = c->object_.get();
    const bool solid = !(o->getCollisionFlags() & btCollisionObject::CF_NO_CONTACT_RESPONSE);
    btVector3 mn0, mx0;
    if (solid) o->getCollisionShape()->getAabb(o->getWorldTransform(), mn0, mx0);
    o->setWorldTransform(PoseOf(c->transform) * *c->offset_);
    world_->updateSingleAabb(o);
    if (solid) {
        btVector3 mn1, mx1;
        o->getCollisionShape()->getAabb(o->getWorldTransform(), mn1, mx1);
        mn0.setMin(mn1);
        mx0.setMax(mx1);
        WakeAround(mn0, mx0);
    }
}

void PhysicsWorld::SyncCollider(Collider* c, bool full) {
    if (!full && !c->moved_ && !c->shapeStale_) return;
    const bool moved = c->moved_;
    c->moved_ = false;
    if (c->isTrigger != c->appliedTrigger_) {
        Resolve(c);
        return;
    }
    if (c->isPart_) {
        if (c->shapeStale_ || !c->hasBuiltKey_ || !KeysEqual(KeyOf(c, c->ShapeKey(), true, c->owner_), c->builtKey_)) {
            c->shapeStale_ = true;
            c->owner_->shapeDirty_ = true;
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
    rb->live_ = true;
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

    // Colliders already on this object or below it (without a nearer body) join this body.
    for (Collider* c : rb->gameObject->GetComponentsInChildren<Collider>())
        if (c->live_ && c->owner_ != rb && NearestBody(c) == rb) Resolve(c);
    rb->ApplySettings();
    RebuildBodyShape(rb);
    if (!rb->appliedKinematic_) {
        body->setLinearVelocity(bt::V(rb->keptVelocity_));
        body->setAngularVelocity(bt::V(rb->keptAngularVelocity_));
    }
    jointsDirty_ = true;
    dirty_ = true;
}

void PhysicsWorld::BodyOff(Rigidbody* rb) {
    btRigidBody* body = rb->body_.get();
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
    // Its colliders become static, or join a body further up.
    for (Collider* c : parts)
        if (c->live_) Resolve(c);
    for (size_t i = 0; i < colliders_.size(); ++i) {
        Collider* c = colliders_[i];
        if (!c->isPart_ && c->owner_ == rb) Resolve(c);
    }
    jointsDirty_ = true;
    dirty_ = true;
}

void PhysicsWorld::AddBodyToWorld(Rigidbody* rb) {
    const int group = rb->appliedKinematic_ ? kKinematic : kDynamic;
    world_->addRigidBody(rb->body_.get(), group, MaskOf(group));
}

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
    body->setCollisionShape(&Placeholder());
    rb->compound_.reset();
    for (Collider* p : rb->parts_)
        if (p->shapeStale_ || !p->shape_) {
            p->shape_.reset();
            BuildColliderShape(p);
        }
    std::vector<Collider*>& parts = rb->parts_;
    parts.erase(std::remove_if(parts.begin(), parts.end(), [](Collider* p) { return !p->shape_; }), parts.end());
    std::sort(parts.begin(), parts.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });

    const btTransform bodyPose = PoseOf(rb->transform);
    auto childPose = [&](const Collider* p) {
        const btTransform rel = p->gameObject == rb->gameObject ? btTransform::getIdentity() : bodyPose.inverse() * PoseOf(p->transform);
        return rel * *p->offset_;
    };
    btCollisionShape* shape = nullptr;
    rb->compoundUsed_ = false;
    if (parts.empty()) {
        rb->compound_ = std::make_unique<btEmptyShape>();
        shape = rb->compound_.get();
    } else if (parts.size() == 1 && childPose(parts[0]) == btTransform::getIdentity()) {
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
    const bool ricochet = std::any_of(rb->parts_.begin(), rb->parts_.end(), [](const Collider* p) { return p->ricochet; });
    rb->body_->setUserIndex2(ricochet ? kRicochetMaterial : 0);
}

void PhysicsWorld::PushBodyPose(Rigidbody* rb) {
    rb->moved_ = false;
    btRigidBody* body = rb->body_.get();
    if (!body) return;
    const btTransform pose = PoseOf(rb->transform);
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
    j->live_ = true;
    joints_.push_back(j);
    jointsDirty_ = true;
    dirty_ = true;
}

void PhysicsWorld::JointOff(Joint* j) {
    if (j->constraint_) {
        world_->removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        for (btRigidBody* b : {j->a_, j->b_})
            if (b) b->activate(true);
    }
    j->a_ = j->b_ = nullptr;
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
    jointsDirty_ = true;
}

void PhysicsWorld::SyncJoint(Joint* j) {
    auto usable = [](Rigidbody* rb) -> btRigidBody* {
        return rb && rb->live_ && rb->body_ && rb->body_->isInWorld() ? rb->body_.get() : nullptr;
    };
    Rigidbody* own = j->gameObject->GetComponent<Rigidbody>();
    Rigidbody* other = j->connectedBody.Get();
    btRigidBody* a = j->live_ ? usable(own) : nullptr;
    btRigidBody* b = j->live_ && other != own ? usable(other) : nullptr;
    if (j->constraint_ && (j->a_ != a || j->b_ != b)) {
        world_->removeConstraint(j->constraint_.get());
        j->constraint_.reset();
        j->a_ = j->b_ = nullptr;
    }
    if (j->constraint_ || !a || !b) return;
    const Quaternion rot = j->transform->rotation();
    Vector3 axis = Normalized(rot * j->axis);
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
    world_->addConstraint(j->constraint_.get(), !j->enableCollision);
    j->a_ = a;
    j->b_ = b;
}

// ---- stepping ----

void PhysicsWorld::Sync(bool full) {
    if (!world_) return;
    if (!full && !dirty_) return;
    dirty_ = false;
    for (size_t i = 0; i < colliders_.size(); ++i) SyncCollider(colliders_[i], full);
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        if (full) {
            rb->ApplySettings();
            UpdateMaterial(rb);
        }
        if (rb->shapeDirty_) RebuildBodyShape(rb);
        if (rb->moved_) PushBodyPose(rb);
    }
    if (full || jointsDirty_) {
        jointsDirty_ = false;
        for (size_t i = 0; i < joints_.size(); ++i) SyncJoint(joints_[i]);
    }
}

void PhysicsWorld::Simulate(float scaledSeconds) {
    EnsureWorld();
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
    EnsureWorld();
    Sync(true);
    NoteRicochetBodies();
    world_->stepSimulation(dt, 0, dt);
    Ricochet(dt);
    WriteBack();
    CollectContacts();
    Deliver();
}

void PhysicsWorld::WriteBack() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        Rigidbody* rb = bodies_[i];
        btRigidBody* body = rb->body_.get();
        if (!body || rb->appliedKinematic_ || !body->isInWorld() || !body->isActive()) continue;
        const btTransform& t = body->getWorldTransform();
        writing_ = rb;
        rb->transform->SetPositionAndRotation(bt::V(t.getOrigin()), bt::Q(t.getRotation()));
        writing_ = nullptr;
        rb->moved_ = false;
    }
    // Triggers riding on dynamic bodies follow them.
    for (Collider* c : colliders_)
        if (!c->isPart_ && c->owner_ && c->object_ && !c->owner_->appliedKinematic_) PlaceStandalone(c);
}

void PhysicsWorld::CollectContacts() {
    contacts_.clear();
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const int np = m->getNumContacts();
        if (np == 0) continue;
        const btCollisionObject* o0 = m->getBody0();
        const btCollisionObject* o1 = m->getBody1();
        for (int k = 0; k < np; ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            Collider* c0 = ColliderAt(o0, pt.m_index0, pt.getPositionWorldOnA());
            Collider* c1 = ColliderAt(o1, pt.m_index1, pt.getPositionWorldOnB());
            if (!c0 || !c1 || c0 == c1) continue;
            // A body does not touch itself (a trigger riding on it, say).
            if (c0->owner_ && c0->owner_ == c1->owner_) continue;
            Contact ct;
            const Vector3 normal = bt::V(pt.m_normalWorldOnB);
            if (c0->GetInstanceID() < c1->GetInstanceID()) {
                ct.ca = c0;
                ct.cb = c1;
                ct.normalOnB = normal;
            } else {
                ct.ca = c1;
                ct.cb = c0;
                ct.normalOnB = -normal;
            }
            ct.a = ct.ca->GetInstanceID();
            ct.b = ct.cb->GetInstanceID();
            ct.distance = pt.getDistance();
            ct.point = (bt::V(pt.getPositionWorldOnA()) + bt::V(pt.getPositionWorldOnB())) * 0.5f;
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
        e.point = ct.point;
        e.normalOnB = ct.normalOnB;
        events_.push_back(e);
    }
    touching_.swap(nextTouching_);
    struck_.clear();
}

namespace {

// Every component of the collider's object, and of its body's object when that is another one.
template <class F> void SendTo(Collider* self, Rigidbody* selfBody, const char* what, F&& call) {
    GameObject* objects[2] = {self->gameObject, selfBody && selfBody->gameObject != self->gameObject ? selfBody->gameObject : nullptr};
    std::vector<Ref<Component>> targets;
    for (GameObject* g : objects) {
        if (!g || g->destroyRequested() || !g->activeInHierarchy()) continue;
        for (const auto& c : g->components()) targets.emplace_back(c.get());
    }
    for (Ref<Component>& ref : targets) {
        Component* c = ref.Get();
        if (!c || c->destroyRequested() || !c->awoken() || !c->gameObject->activeInHierarchy()) continue;
        World::Call(c, what, [&] { call(c); });
    }
}

}  // namespace

void PhysicsWorld::Deliver() {
    std::vector<Event> events;
    events.swap(events_);
    for (const Event& e : events) {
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
    accumulator_ = 0;
    touching_.clear();
    events_.clear();
    ricochetStarts_.clear();
    struck_.clear();
    SetGravity(Vector3(0, -9.81f, 0));
    if (colliders_.empty() && bodies_.empty() && joints_.empty()) {
        world_.reset();
        solver_.reset();
        broadphase_.reset();
        dispatcher_.reset();
        config_.reset();
    }
    dirty_ = true;
    jointsDirty_ = true;
}

}  // namespace engine
