#pragma once
// The one Bullet world behind Rigidbody, the colliders, the joints and the queries (internal to the
// physics layer). It keeps what code changed since the last step and brings Bullet in line before each
// step and each query.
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
    void MarkDirty() { dirty_ = true; }

    // Brings Bullet in line with the scene; `full` also reads every editor-set field (before a step).
    void Sync(bool full);
    void Simulate(float scaledSeconds);
    void Step(float dt);
    void Reset();

    Vector3 gravity() const { return gravity_; }
    void SetGravity(const Vector3& g);

    // The collider behind a collision object (and compound child index).
    static Collider* ColliderOf(const btCollisionObject* o, int childIndex);
    // The same, for a contact point that may not name its child (a predictive contact on a compound
    // body): then the part nearest to the point.
    static Collider* ColliderAt(const btCollisionObject* o, int childIndex, const btVector3& point);
    // Wakes the dynamic bodies whose boxes meet this box.
    void WakeAround(const btVector3& mn, const btVector3& mx);
    // Sets a body's placement from its transform now.
    void PushBodyPose(Rigidbody* rb);
    void DropJointsOf(btRigidBody* body);
    const Rigidbody* writing() const { return writing_; }

private:
    PhysicsWorld();
    void EnsureWorld();
    // Decides where a live collider goes: into a body's shape, or its own collision object.
    void Resolve(Collider* c);
    void Detach(Collider* c);
    void BuildColliderShape(Collider* c);
    void AddStandalone(Collider* c);
    void RemoveStandalone(Collider* c);
    void PlaceStandalone(Collider* c);
    void SyncCollider(Collider* c, bool full);
    void RebuildBodyShape(Rigidbody* rb);
    void AddBodyToWorld(Rigidbody* rb);
    void UpdateMaterial(Rigidbody* rb);
    void SyncJoint(Joint* j);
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

    std::vector<Collider*> colliders_;
    std::vector<Rigidbody*> bodies_;  // parents before children
    std::vector<Joint*> joints_;
    bool dirty_ = true;
    bool jointsDirty_ = true;
    double accumulator_ = 0;
    Vector3 gravity_{0, -9.81f, 0};
    const Rigidbody* writing_ = nullptr;

    struct Touch {
        uint64_t a = 0, b = 0;  // instance ids, a < b
    };
    struct Contact {
        uint64_t a = 0, b = 0;
        Collider* ca = nullptr;
        Collider* cb = nullptr;
        float distance = 0;
        Vector3 point{0, 0, 0};
        Vector3 normalOnB{0, 0, 0};  // from cb toward ca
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
    std::vector<Event> events_;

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
