// Ten simulated seconds of a busy level: 60 small boxes and spheres locked to the z = 0 plane, five
// ragdolls of 11 jointed boxes, a static ground and one ray per step — through our layer (real frames)
// and, beside it, the same scene stepped by Bullet directly.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"

using namespace engine;

namespace {

// Both scenes are built from these constants and the position functions below, so changing one
// changes the two benchmarks alike and their times stay comparable.
constexpr int kSmallBodies = 60;
constexpr int kRagdolls = 5;
constexpr int kSteps = 600;  // ten seconds at 60 steps a second
constexpr float kDt = 1.0f / 60.0f;

// Fills rows of 26 from the left, 0.45 apart across and 0.5 apart upwards; with bodies 0.3 wide,
// none touch at the start. Body 30 is column 4 of row 1, so it starts at (-4.2, 1.5, 0).
Vector3 SmallBodyPosition(int i) { return Vector3(-6.0f + 0.45f * static_cast<float>(i % 26), 1.0f + 0.5f * static_cast<float>(i / 26), 0); }

// One ragdoll: 11 boxes, each joined to its parent bone (-1 for the pelvis).
struct Bone {
    // Index into kBones; it has to be lower than the bone's own index, because BuildOurScene and
    // BulletScene look the parent up in an array they are still filling.
    int parent;
    Vector3 offset;  // from the parent bone's centre
    Vector3 size;
    bool hinge;      // elbows and knees
};
// Offsets and sizes are for the unrotated starting pose. Sizes are full edge lengths, which the
// Bullet scene halves for its box shapes.
const Bone kBones[11] = {
    {-1, {0, 0, 0}, {0.3f, 0.2f, 0.2f}, false},       // 0 pelvis
    {0, {0, 0.25f, 0}, {0.3f, 0.25f, 0.2f}, false},   // 1 spine
    {1, {0, 0.3f, 0}, {0.35f, 0.3f, 0.2f}, false},    // 2 chest
    {2, {0, 0.3f, 0}, {0.2f, 0.2f, 0.2f}, false},     // 3 head
    {2, {-0.3f, 0.1f, 0}, {0.25f, 0.1f, 0.1f}, false},// 4 upper arm L
    {4, {-0.28f, 0, 0}, {0.25f, 0.09f, 0.09f}, true}, // 5 lower arm L
    {2, {0.3f, 0.1f, 0}, {0.25f, 0.1f, 0.1f}, false}, // 6 upper arm R
    {6, {0.28f, 0, 0}, {0.25f, 0.09f, 0.09f}, true},  // 7 lower arm R
    {0, {-0.1f, -0.3f, 0}, {0.12f, 0.3f, 0.12f}, false}, // 8 thigh L
    {8, {0, -0.33f, 0}, {0.1f, 0.3f, 0.1f}, true},    // 9 shin L
    {0, {0.1f, -0.3f, 0}, {0.12f, 0.3f, 0.12f}, false},  // 10 thigh R
};
// Places the pelvises at x = -4, -2, 0, 2 and 4, and at z = 1.5, so the ragdolls start clear of
// the small bodies in the z = 0 plane.
Vector3 RagdollOrigin(int r) { return Vector3(-4.0f + 2.0f * static_cast<float>(r), 3.0f, 1.5f); }
// Adds up the offsets along the parent chain, which holds only while no bone is rotated. For bone
// 5 of ragdoll 0 the chain 5, 4, 2, 1, 0 sums to (-0.58, 0.65, 0), giving (-4.58, 3.65, 1.5).
Vector3 BoneWorld(int r, int b) {
    Vector3 p = kBones[b].offset;
    for (int at = kBones[b].parent; at >= 0; at = kBones[at].parent) p += kBones[at].offset;
    return RagdollOrigin(r) + p;
}

// Our layer: one ray a frame from a component, as game code does it.
class RayProbe : public Component {
public:
    int hits = 0;
    void Update() override {
        RaycastHit hit;
        // A length of 20 from y = 10 reaches y = -10, past the ground's top at y = 0, and matches
        // the end points of the ray in BM_BulletAlone.
        if (Physics::Raycast(Vector3(0, 10, 0), Vector3(0, -1, 0), hit, 20)) ++hits;
    }
};

// Must stay in step with the constructor of BulletScene: same order, shapes, limits and locks, or
// the two times no longer describe the same work.
void BuildOurScene() {
    GameObject* ground = GameObject::Create("Ground");
    ground->transform->SetPosition({0, -0.5f, 0});
    // No Rigidbody is added, so this collider stays static. Its centre is at y = -0.5 and it is 1
    // high, which puts the top at y = 0.
    ground->AddComponent<BoxCollider>()->size = {40, 1, 10};
    for (int i = 0; i < kSmallBodies; ++i) {
        GameObject* g = GameObject::Create("Small");
        g->transform->SetPosition(SmallBodyPosition(i));
        // Odd bodies are boxes and even ones spheres, both 0.3 across, as in the Bullet scene.
        if (i % 2) g->AddComponent<BoxCollider>()->size = Vector3(0.3f);
        else g->AddComponent<SphereCollider>()->radius = 0.15f;
        auto* rb = g->AddComponent<Rigidbody>();
        // Leaves movement in x and y and rotation about z, the same freedom as the linear factor
        // (1, 1, 0) and angular factor (0, 0, 1) used with Bullet.
        rb->constraints = Rigidbody::FreezePositionZ | Rigidbody::FreezeRotationX | Rigidbody::FreezeRotationY;
    }
    for (int r = 0; r < kRagdolls; ++r) {
        GameObject* bones[11] = {};
        for (int b = 0; b < 11; ++b) {
            // The parent's entry is already filled because its index is lower. The position is set
            // after parenting, from a world position, so the parent's place isn't added twice.
            bones[b] = GameObject::Create("Bone", kBones[b].parent >= 0 ? bones[kBones[b].parent]->transform : nullptr);
            bones[b]->transform->SetPosition(BoneWorld(r, b));
            bones[b]->AddComponent<BoxCollider>()->size = kBones[b].size;
            bones[b]->AddComponent<Rigidbody>();
        }
        // Starts at 1 because the pelvis has no parent to be joined to.
        for (int b = 1; b < 11; ++b) {
            // Both branches are cast to Joint* because the conditional operator needs one common
            // type for the two pointers.
            Joint* j = kBones[b].hinge ? static_cast<Joint*>(bones[b]->AddComponent<HingeJoint>())
                                       : static_cast<Joint*>(bones[b]->AddComponent<CharacterJoint>());
            // Hinges turn about z; the other joints take the direction from the parent bone as
            // their axis. The offset is non-zero for each bone from 1 up, so it can be normalized.
            j->axis = kBones[b].hinge ? Vector3(0, 0, 1) : Normalized(kBones[b].offset);
            if (auto* h = dynamic_cast<HingeJoint*>(j)) {
                // Degrees here; the Bullet hinge gets the same range in radians, -1.5707963 to 0.
                h->useLimits = true;
                h->minLimit = -90;
                h->maxLimit = 0;
            }
            j->connectedBody = bones[kBones[b].parent]->GetComponent<Rigidbody>();
        }
    }
    GameObject::Create("Probe")->AddComponent<RayProbe>();
}

// Times kSteps whole frames per iteration. The bodies move and settle during a run, so the scene
// is thrown away and rebuilt each time, with the timer paused, to give every iteration the same
// starting state.
void BM_OurLayer(benchmark::State& state) {
    SetLogToStderr(false);
    RegisterPhysicsComponents();
    Physics::Install();
    for (auto _ : state) {
        state.PauseTiming();
        SceneManager::ResetAll();
        Physics::Reset();
        Time::Reset();
        BuildOurScene();
        state.ResumeTiming();
        for (int i = 0; i < kSteps; ++i) App::Frame(kDt);
    }
    // The scene of the last iteration is still alive after the loop and is cleared here.
    SceneManager::ResetAll();
}
BENCHMARK(BM_OurLayer)->Unit(benchmark::kMillisecond);

// Bullet alone: the same bodies, shapes, limits, material rule and continuous collision settings.
struct BulletScene {
    // Declaration order matters: the world keeps pointers to the four members before it, so they
    // must be built first and destroyed last. The shapes, bodies, joints and ground come after the
    // world and are therefore freed before it, joints before bodies and bodies before shapes.
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::unique_ptr<btCollisionObject> ground;

    static btVector3 V(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
    // Makes a body of mass 1, adds it to the world and keeps ownership in bodies. The thin
    // argument is the shape's smallest half extent and sets when continuous collision starts.
    btRigidBody* Body(btCollisionShape* shape, const Vector3& p, float thin) {
        btVector3 inertia;
        // The inertia has to be computed from the shape; Bullet treats a zero inertia as a body
        // that can't be turned.
        shape->calculateLocalInertia(1, inertia);
        auto b = std::make_unique<btRigidBody>(btRigidBody::btRigidBodyConstructionInfo(1, nullptr, shape, inertia));
        b->setWorldTransform(btTransform(btQuaternion::getIdentity(), V(p)));
        b->setFriction(0.6f);
        b->setDamping(0, 0.05f);
        // Continuous collision applies once a body moves further than this in one step. With 0.15
        // at 60 steps a second that is above 9 units a second; the swept sphere, at 0.135, stays
        // inside the shape.
        b->setCcdMotionThreshold(thin);
        b->setCcdSweptSphereRadius(thin * 0.9f);
        world.addRigidBody(b.get());
        bodies.push_back(std::move(b));
        // The pointer stays valid when the vector grows, since growth moves the unique_ptr and not
        // the body.
        return bodies.back().get();
    }
    BulletScene() {
        // Set before any body is added, because addRigidBody hands the world's gravity to the
        // body.
        world.setGravity(btVector3(0, -9.81f, 0));
        // Bullet takes half extents, so this is the 40 by 1 by 10 ground of the other scene.
        shapes.push_back(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 5)));
        // A plain collision object rather than a rigid body: Bullet treats it as static, and it
        // needs no mass or inertia.
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes.back().get());
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get());
        for (int i = 0; i < kSmallBodies; ++i) {
            if (i % 2) shapes.push_back(std::make_unique<btBoxShape>(btVector3(0.15f, 0.15f, 0.15f)));
            else shapes.push_back(std::make_unique<btSphereShape>(0.15f));
            btRigidBody* b = Body(shapes.back().get(), SmallBodyPosition(i), 0.15f);
            b->setLinearFactor(btVector3(1, 1, 0));
            b->setAngularFactor(btVector3(0, 0, 1));
        }
        for (int r = 0; r < kRagdolls; ++r) {
            btRigidBody* bones[11] = {};
            for (int b = 0; b < 11; ++b) {
                const Vector3 h = kBones[b].size * 0.5f;
                shapes.push_back(std::make_unique<btBoxShape>(V(h)));
                // For an upper arm the half extents are (0.125, 0.05, 0.05), so 0.05 is passed and
                // continuous collision starts above 3 units a second.
                bones[b] = Body(shapes.back().get(), BoneWorld(r, b), std::min({h.x, h.y, h.z}));
            }
            for (int b = 1; b < 11; ++b) {
                btRigidBody* a = bones[b];
                btRigidBody* p = bones[kBones[b].parent];
                // The joint sits at the child bone's own centre, not at the gap between the two
                // boxes.
                const btVector3 anchor = V(BoneWorld(r, b));
                btTransform frame;
                frame.setIdentity();
                frame.setOrigin(anchor);
                if (!kBones[b].hinge) frame.getBasis().setRotation(btQuaternion(btVector3(0, 0, 1), 0));
                // Turns the world frame into each body's local space. No body is rotated yet, so
                // the origin is zero in the child and the bone's offset in the parent.
                const btTransform fa = a->getWorldTransform().inverse() * frame, fb = p->getWorldTransform().inverse() * frame;
                if (kBones[b].hinge) {
                    // Bullet hinges turn about the z axis of their frames. The frame isn't
                    // rotated, so that is world z, like the axis in our layer.
                    auto hinge = std::make_unique<btHingeConstraint>(*a, *p, fa, fb, false);
                    hinge->setLimit(-1.5707963f, 0);
                    joints.push_back(std::move(hinge));
                } else {
                    auto cone = std::make_unique<btConeTwistConstraint>(*a, *p, fa, fb);
                    // Radians: about 40 degrees of swing each way and 70 degrees of twist.
                    cone->setLimit(0.698f, 0.698f, 1.2217f);
                    joints.push_back(std::move(cone));
                }
                // The true turns off collision between the two joined bones, so contacts between
                // neighbours don't work against the joint.
                world.addConstraint(joints.back().get(), true);
            }
        }
    }
    ~BulletScene() {
        // The world holds raw pointers, so everything is taken out before the members are freed.
        // Joints go first because they refer to the bodies.
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
};

// Replaces Bullet's default rule, which multiplies the two frictions. For two bodies at 0.6 this
// gives 0.6 instead of 0.36; against the ground, at Bullet's default of 0.5, it gives 0.55.
btScalar Average(const btCollisionObject* a, const btCollisionObject* b) { return (a->getFriction() + b->getFriction()) * 0.5f; }

void BM_BulletAlone(benchmark::State& state) {
    // This callback is a global of Bullet and not of one world, so setting it once covers the
    // scene of every iteration.
    gCalculateCombinedFrictionCallback = &Average;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<BulletScene>();
        state.ResumeTiming();
        int hits = 0;
        for (int i = 0; i < kSteps; ++i) {
            // Zero substeps makes Bullet take exactly one step of the given length, without saving
            // up time or interpolating, so each turn of the loop is one step.
            scene->world.stepSimulation(kDt, 0, kDt);
            btCollisionWorld::ClosestRayResultCallback ray(btVector3(0, 10, 0), btVector3(0, -10, 0));
            scene->world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
            hits += ray.hasHit();
        }
        // Keeps the compiler from dropping the ray results as unused.
        benchmark::DoNotOptimize(hits);
        // Teardown isn't part of the simulated time. The timer has to be running again before the
        // loop goes round.
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulletAlone)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
