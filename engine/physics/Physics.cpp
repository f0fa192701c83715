#include "engine/physics/Physics.h"

#include <algorithm>
#include <cmath>

#include <BulletCollision/BroadphaseCollision/btDbvtBroadphase.h>

#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "engine/physics/BulletMath.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace engine {
namespace {

// Rays longer than this lose all precision in single floats.
constexpr float kLongestRay = 1e5f;

// What rides on a body: its own shapes (kinematic or dynamic) and the triggers carried by it.
constexpr int kOnBodies = PhysicsWorld::kKinematic | PhysicsWorld::kDynamic | PhysicsWorld::kBodyTrigger;

// Bullet tests this mask against the group each object was added with, so ignored triggers are
// mostly weeded out before any exact test.
int QueryMask(QueryTriggers triggers) {
    int mask = PhysicsWorld::kStatic | PhysicsWorld::kKinematic | PhysicsWorld::kDynamic;
    if (triggers == QueryTriggers::Collide) mask |= PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger;
    return mask;
}

// A body made of no collider (a figure's bone while it is animated: its colliders are off) has an
// empty shape, which nothing can ever meet: queries leave it out before any shape test.
bool HasNoShape(const btBroadphaseProxy* proxy) {
    const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return o->getCollisionShape()->getShapeType() == EMPTY_SHAPE_PROXYTYPE;
}

struct AllHits : btCollisionWorld::RayResultCallback {
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return RayResultCallback::needsCollision(proxy) && !HasNoShape(proxy);
    }
    struct Hit {
        const btCollisionObject* object;
        int index;
        float fraction;
        btVector3 normal;
    };
    std::vector<Hit> hits;
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        const int index = r.m_localShapeInfo ? r.m_localShapeInfo->m_triangleIndex : -1;
        const btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : r.m_collisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        hits.push_back({r.m_collisionObject, index, static_cast<float>(r.m_hitFraction), n});
        return m_closestHitFraction;  // keep looking: we want every hit
    }
};

// Every hit along the ray, one per collider (its nearest), nearest first.
std::vector<RaycastHit> Cast(const Vector3& origin, const Vector3& direction, float maxDistance, QueryTriggers triggers) {
    std::vector<RaycastHit> out;
    const Vector3 dir = Normalized(direction);
    if (dir == vec::zero || !(maxDistance > 0)) return out;
    PhysicsWorld& pw = PhysicsWorld::Get();
    if (!pw.hasWorld()) return out;  // no collider has ever come on
    pw.Sync(false);
    // The same ray again with nothing changed since (every enemy tests the aim line of one frame)
    // finds what it found.
    struct Last {
        uint64_t changes = 0;
        Vector3 origin{0, 0, 0}, direction{0, 0, 0};
        float maxDistance = 0;
        QueryTriggers triggers = QueryTriggers::Ignore;
        bool valid = false;
        std::vector<RaycastHit> hits;
    };
    static Last last;
    if (last.valid && last.changes == pw.changes() && last.origin == origin && last.direction == direction &&
        last.maxDistance == maxDistance && last.triggers == triggers)
        return last.hits;
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = bt::V(origin), to = bt::V(origin + dir * length);
    AllHits cb;
    cb.m_collisionFilterGroup = PhysicsWorld::kQuery;
    cb.m_collisionFilterMask = QueryMask(triggers);
    pw.world().rayTest(from, to, cb);
    for (const AllHits::Hit& h : cb.hits) {
        Collider* c = PhysicsWorld::ColliderOf(h.object, h.index);
        if (!c) continue;
        if (triggers == QueryTriggers::Ignore && c->isTrigger) continue;
        // A ray never meets the collider it starts in.
        if (c->Contains(origin)) continue;
        const float distance = h.fraction * length;
        auto same = std::find_if(out.begin(), out.end(), [c](const RaycastHit& x) { return x.collider == c; });
        if (same != out.end()) {
            if (same->distance <= distance) continue;
            out.erase(same);
        }
        RaycastHit hit;
        hit.collider = c;
        hit.rigidbody = c->attachedRigidbody();
        hit.transform = c->transform;
        hit.distance = distance;
        hit.point = origin + dir * distance;
        hit.normal = Normalized(bt::V(h.normal));
        out.push_back(hit);
    }
    std::stable_sort(out.begin(), out.end(), [](const RaycastHit& a, const RaycastHit& b) {
        if (a.distance != b.distance) return a.distance < b.distance;
        return a.collider->GetInstanceID() < b.collider->GetInstanceID();
    });
    last.changes = pw.changes();
    last.origin = origin;
    last.direction = direction;
    last.maxDistance = maxDistance;
    last.triggers = triggers;
    last.hits = out;
    last.valid = true;
    return out;
}

// Whether the world's ray test would reach this object at all: its broadphase box against the ray, in
// the arithmetic Bullet's own ray walk of the box tree uses (a box that contains this one passes
// whenever this one does, so testing the object's own box is testing the whole path to it).
// (Our world's broadphase is a btDbvtBroadphase: its proxies are btDbvtProxy.)
bool RayReachesBox(const btVector3& from, const btVector3& to, const btBroadphaseProxy* proxy) {
    const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
    if (!leaf) return false;
    btVector3 dir = to - from;
    dir.normalize();
    btVector3 inverse;
    unsigned int signs[3];
    for (int i = 0; i < 3; ++i) {
        inverse[i] = dir[i] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / dir[i];
        signs[i] = inverse[i] < 0.0;
    }
    const btScalar lambdaMax = dir.dot(to - from);
    const btVector3 zero(0, 0, 0);
    const btVector3 bounds[2] = {leaf->volume.Mins() - zero, leaf->volume.Maxs() - zero};
    btScalar tmin = 1.f;
    return btRayAabb2(from, inverse, signs, bounds, tmin, 0.f, lambdaMax);
}

struct Overlaps : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* probe = nullptr;
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return ContactResultCallback::needsCollision(proxy) && !HasNoShape(proxy);
    }
    std::vector<Collider*> found;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int index0,
                             const btCollisionObjectWrapper* w1, int, int index1) override {
        if (cp.getDistance() > 0) return 0;
        const bool firstIsProbe = w0->getCollisionObject() == probe;
        const btCollisionObject* other = firstIsProbe ? w1->getCollisionObject() : w0->getCollisionObject();
        Collider* c = PhysicsWorld::ColliderOf(other, firstIsProbe ? index1 : index0);
        if (c && std::find(found.begin(), found.end(), c) == found.end()) found.push_back(c);
        return 0;
    }
};

HookId g_hook = 0;

}  // namespace

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, RaycastHit& hit, float maxDistance, QueryTriggers triggers) {
    // Bullet's own closest-hit query won't do here, because the nearest hit may be on a collider
    // that contains the origin. On a miss the caller's hit is left as it was.
    std::vector<RaycastHit> all = Cast(origin, direction, maxDistance, triggers);
    if (all.empty()) return false;
    hit = all.front();
    return true;
}

bool Physics::Raycast(const Vector3& origin, const Vector3& direction, float maxDistance, QueryTriggers triggers) {
    RaycastHit hit;
    return Raycast(origin, direction, hit, maxDistance, triggers);
}

std::vector<RaycastHit> Physics::RaycastAll(const Vector3& origin, const Vector3& direction, float maxDistance, QueryTriggers triggers) {
    return Cast(origin, direction, maxDistance, triggers);
}

bool Physics::RaycastMeets(const Collider& collider, const Vector3& origin, const Vector3& direction, float maxDistance,
                           QueryTriggers triggers) {
    // Cast's way to its hits, for one object: the same ray, the same filters, the same rule for a ray
    // that starts inside.
    const Vector3 dir = Normalized(direction);
    if (dir == vec::zero || !(maxDistance > 0)) return false;
    PhysicsWorld& pw = PhysicsWorld::Get();
    if (!pw.hasWorld()) return false;
    pw.Sync(false);
    if (triggers == QueryTriggers::Ignore && collider.isTrigger) return false;
    btCollisionObject* object = collider.carrier();
    if (!object || !object->getBroadphaseHandle()) return false;  // not in the world: no ray meets it
    AllHits cb;
    cb.m_collisionFilterGroup = PhysicsWorld::kQuery;
    cb.m_collisionFilterMask = QueryMask(triggers);
    if (!cb.needsCollision(object->getBroadphaseHandle())) return false;
    const float length = std::min(maxDistance, kLongestRay);
    const btVector3 from = bt::V(origin), to = bt::V(origin + dir * length);
    if (!RayReachesBox(from, to, object->getBroadphaseHandle())) return false;
    btTransform fromPose, toPose;
    fromPose.setIdentity();
    fromPose.setOrigin(from);
    toPose.setIdentity();
    toPose.setOrigin(to);
    btCollisionWorld::rayTestSingle(fromPose, toPose, object, object->getCollisionShape(), object->getWorldTransform(), cb);
    const bool met = std::any_of(cb.hits.begin(), cb.hits.end(), [&collider](const AllHits::Hit& h) {
        return PhysicsWorld::ColliderOf(h.object, h.index) == &collider;
    });
    return met && !collider.Contains(origin);
}

std::vector<Collider*> Physics::OverlapSphere(const Vector3& center, float radius, QueryTriggers triggers) {
    return Overlap(center, radius, triggers, QueryMask(triggers));
}

std::vector<Collider*> Physics::OverlapSphereBodies(const Vector3& center, float radius, QueryTriggers triggers) {
    std::vector<Collider*> out = Overlap(center, radius, triggers, QueryMask(triggers) & kOnBodies);
    out.erase(std::remove_if(out.begin(), out.end(), [](Collider* c) { return !c->attachedRigidbody(); }), out.end());
    return out;
}

std::vector<Collider*> Physics::BodiesNear(const Vector3& center, float radius) {
    if (!(radius >= 0)) return {};
    PhysicsWorld& pw = PhysicsWorld::Get();
    if (!pw.hasWorld()) return {};
    pw.Sync(false);
    // Every body's broadphase box against the sphere's, the test the broadphase's own box walk makes
    // at its leaves (a node's box holds its leaves', so nothing else decides). A level holds a few
    // dozen objects and the watched box covers most of it: one pass over them beats walking the trees.
    const btVector3 r(radius, radius, radius);
    const btDbvtVolume box = btDbvtVolume::FromMM(bt::V(center) - r, bt::V(center) + r);
    std::vector<Collider*> out;
    out.reserve(64);
    const btCollisionObjectArray& objects = pw.world().getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const btCollisionObject* o = objects[i];
        const btBroadphaseProxy* proxy = o->getBroadphaseHandle();
        if (!proxy || !(proxy->m_collisionFilterGroup & kOnBodies)) continue;
        const btDbvtNode* leaf = static_cast<const btDbvtProxy*>(proxy)->leaf;
        if (leaf && Intersect(leaf->volume, box)) PhysicsWorld::CollidersOf(o, out);
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](Collider* c) { return !c->attachedRigidbody(); }), out.end());
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    out.erase(std::unique(out.begin(), out.end()), out.end());
    return out;
}

std::vector<Collider*> Physics::Overlap(const Vector3& center, float radius, QueryTriggers triggers, int mask) {
    if (!(radius >= 0)) return {};
    PhysicsWorld& pw = PhysicsWorld::Get();
    if (!pw.hasWorld()) return {};
    pw.Sync(false);
    btSphereShape sphere(std::max(radius, 1e-5f));
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), bt::V(center)));
    Overlaps cb;
    cb.probe = &probe;
    cb.m_collisionFilterGroup = PhysicsWorld::kQuery;
    cb.m_collisionFilterMask = mask;
    pw.world().contactTest(&probe, cb);
    std::vector<Collider*>& out = cb.found;
    if (triggers == QueryTriggers::Ignore)
        out.erase(std::remove_if(out.begin(), out.end(), [](Collider* c) -> bool { return c->isTrigger; }), out.end());
    std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
    return out;
}

Vector3 Physics::gravity() { return PhysicsWorld::Get().gravity(); }
void Physics::SetGravity(const Vector3& g) { PhysicsWorld::Get().SetGravity(g); }

void Physics::Install() {
    // Re-adding keeps exactly one hook even when someone cleared the hooks since.
    if (g_hook) RemoveFrameHook(g_hook);
    // The delta time is read inside the hook, once per run, and not when the hook is installed.
    g_hook = AddFrameHook(FrameStage::Physics, [] { PhysicsWorld::Get().Simulate(Time::deltaTime()); });
}

void Physics::Simulate(float scaledSeconds) { PhysicsWorld::Get().Simulate(scaledSeconds); }

void Physics::Reset() { PhysicsWorld::Get().Reset(); }

}  // namespace engine
