#pragma once
// The one Bullet world behind Rigidbody, the colliders, the joints and the queries (internal to the
// physics layer). It keeps what code changed since the last step and brings Bullet in line before each
// step and each query.
//
// Its work follows what changed, not everything: a collider, body or joint is queued when its object's
// transform or one of its settings changes, or when it comes on, and a sync takes only the queued ones,
// in the order of the full lists (colliders, then bodies parents first, then joints), so Bullet sees
// the very calls a walk of every component would make. After a step only the bodies Bullet left active
// write their pose back.
#include <cstdint>
#include <memory>
#include <vector>

#include <btBulletDynamicsCommon.h>

#include "engine/base/MathEx.h"
#include "engine/base/Object.h"

namespace engine {

class Collider;
class Rigidbody;
class Joint;

class PhysicsWorld {
public:
    // Collision filter groups.
    enum Group : int {
        kStatic = 1 << 6,
        kKinematic = 1 << 7,
        kDynamic = 1 << 8,
        kStaticTrigger = 1 << 9,
        kBodyTrigger = 1 << 10,
        kQuery = 1 << 11,
    };
    // What a collision object's user index says its user pointer is.
    enum Owner : int { kNone = 0, kCollider = 1, kBody = 2 };

    static PhysicsWorld& Get();
    // A body's user index 2 when one of its colliders names the ricochet rule.
    static constexpr int kRicochetMaterial = 0x52434f;
    static bool IsRicochet(const btCollisionObject* o) { return o && o->getUserIndex2() == kRicochetMaterial; }
    // Bullet's world is made when the first collider, body or joint comes on: a scene without any
    // (the home screen) never pays for its pools.
    bool hasWorld() const { return world_ != nullptr; }
    // The collision configuration our world uses (pool sizes), for anything that builds a world to
    // compare with ours.
    static btDefaultCollisionConstructionInfo CollisionConstruction();
    btDiscreteDynamicsWorld& world() {
        EnsureWorld();
        return *world_;
    }

    // Component life.
    void ColliderOn(Collider* c);
    void ColliderOff(Collider* c);
    void BodyOn(Rigidbody* rb);
    void BodyOff(Rigidbody* rb);
    void JointOn(Joint* j);
    void JointOff(Joint* j);
    // Queues a component that is on for the next sync (its flags say what changed).
    void QueueCollider(Collider* c);
    void QueueBody(Rigidbody* rb);
    void QueueJoint(Joint* j);

    // Counts every change that can alter what a query finds (a collider, body or joint coming on,
    // going off or queued, a step, a reset): equal counts, equal answers.
    uint64_t changes() const { return changes_; }

    // Brings Bullet in line with what changed; `full` (before a step) also applies setting changes,
    // which a query's sync leaves for the step.
    void Sync(bool full);
    void Simulate(float scaledSeconds);
    void Step(float dt);
    void Reset();

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);

    // The collider behind a collision object (and compound child index).
    static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
    // Every collider a Bullet object stands for (all the parts of a body).
    static void CollidersOf(const btCollisionObject* o, std::vector<Collider*>& out);
    // The same, for a contact point that may not name its child (a predictive contact on a compound
    // body): then the part nearest to the point.
    static Collider* ColliderAt(const btCollisionObject* o, int childIndex, const btVector3& point);
    // Wakes the dynamic bodies whose boxes meet this box.
    void WakeAround(const btVector3& mn, const btVector3& mx);
    // Sets a body's placement from its transform now.
    void PushBodyPose(Rigidbody* rb);
    void DropJointsOf(btRigidBody* body);
    const Rigidbody* writing() const { return writing_; }
    // True while bodies write their poses back after a step (their parts move along, unchanged).
    bool writingBack() const { return writingBack_; }

private:
    // Counts the change and queues a live item once for the next sync.
    template <class T>
    void Enqueue(T* item, std::vector<T*>& queue);
    class ActiveListingWorld;
    PhysicsWorld();
    // The order in which the full lists keep their items: a sync takes its queued items in it.
    static bool ColliderOrder(const Collider* a, const Collider* b);
    static bool BodyOrder(const Rigidbody* a, const Rigidbody* b);
    static bool JointOrder(const Joint* a, const Joint* b);
    void EnsureWorld();
    // Lists a body that the step left active, once a step, for the write-back.
    void NoteActive(Rigidbody* rb);
    // Decides where a live collider goes: into a body's shape, or its own collision object.
    void Resolve(Collider* c);
    void Detach(Collider* c);
    void BuildColliderShape(Collider* c);
    void AddStandalone(Collider* c);
    void RemoveStandalone(Collider* c);
    void PlaceStandalone(Collider* c);
    void SyncCollider(Collider* c);
    void RebuildBodyShape(Rigidbody* rb);
    void AddBodyToWorld(Rigidbody* rb);
    void UpdateMaterial(Rigidbody* rb);
    // `changed`: one of the joint's settings changed since it was last synced.
    void SyncJoint(Joint* j, bool changed);
    void WriteBack();
    void CollectContacts();
    void Deliver();
    // The ricochet rule (Ricochet.cpp): velocities noted before a step, mirrored after it.
    void NoteRicochetBodies();
    void Ricochet(float dt);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btBroadphaseInterface> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;

    std::vector<Collider*> colliders_;  // in the order they came on
    std::vector<Rigidbody*> bodies_;    // parents before children, then in the order they came on
    std::vector<Joint*> joints_;        // in the order they came on
    uint64_t nextOrder_ = 0;
    uint64_t changes_ = 0;
    // Queued since the last sync, in no particular order (the sync sorts them).
    std::vector<Collider*> queuedColliders_, syncingColliders_;
    std::vector<Rigidbody*> queuedBodies_, syncingBodies_;
    std::vector<Joint*> queuedJoints_, syncingJoints_;
    bool jointCameOn_ = false;     // a queued joint came on: even a query's sync takes the joints
    bool allJointsStale_ = true;   // a body came on or went off: every joint checks its bodies
    float syncedFixedDt_ = -1;     // the step the bodies' damping was last applied for
    uint64_t step_ = 0;
    std::vector<Rigidbody*> activeBodies_;    // left active by the current step
    std::vector<Collider*> ridersToPlace_;
    std::vector<Rigidbody*> ricochetBodies_;  // bodies whose material ricochets, in body order
    bool writingBack_ = false;
    double accumulator_ = 0;
    Vector3 gravity_{0, -9.81f, 0};
    const Rigidbody* writing_ = nullptr;

    struct Touch {
        uint64_t a = 0, b = 0;  // instance ids, a < b
    };
    // One contact point between two colliders (a < b by instance id). Its place and normal are read
    // from Bullet's point only for the few that start a touch.
    struct Contact {
        uint64_t a = 0, b = 0;
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        float distance = 0;
        bool swapped = false;  // ca is Bullet's body 1
        const btManifoldPoint* point = nullptr;
    };
    std::vector<Touch> touching_;  // sorted pairs touching after the last step
    std::vector<Contact> contacts_;
    std::vector<Touch> nextTouching_;
    // A contact or trigger entry as it stood right after the step.
    struct Event {
        bool trigger = false;
        Ref<Collider> a, b;
        Ref<Rigidbody> ra, rb;
        Vector3 va{0, 0, 0}, vb{0, 0, 0};
        Vector3 point{0, 0, 0};
        Vector3 normalOnB{0, 0, 0};
    };
    std::vector<Event> events_, spareEvents_;

    // What a ricochet body was doing before the step, and what it struck in it.
    struct RicochetStart {
        Rigidbody* rb = nullptr;
        btVector3 v, w;
    };
    struct Struck {
        uint64_t a = 0, b = 0;  // the pair's instance ids, a < b
        uint64_t self = 0;      // the ricochet collider's id
        Vector3 velocity{0, 0, 0};  // the velocity it struck with
    };
    std::vector<RicochetStart> ricochetStarts_;
    std::vector<Struck> struck_;
    const Struck* StruckPair(uint64_t a, uint64_t b) const;
};

}  // namespace engine
