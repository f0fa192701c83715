// Ten simulated seconds of a busy level: 60 small boxes and spheres locked to the z = 0 plane, five
// ragdolls of 11 jointed boxes, a static ground and one ray per step — through our layer (real frames)
// and, beside it, the same scene with the same Bullet settings stepped by Bullet directly.
#include <benchmark/benchmark.h>

#include <btBulletDynamicsCommon.h>

#include <time.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <vector>

#include "engine/app/App.h"
#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CharacterJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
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

// Bullet alone: the same scene with the same Bullet settings as our layer gives it, so that the ratio
// measures the layer: the same collision pools, no per-step box update of objects that never move, a
// static ground that sleeps, the same filter groups, margins, damping, gravity, material averages,
// continuous collision settings, and joint frames built from each joint's axis the way the layer does.
struct BulletScene {
    btDefaultCollisionConfiguration config{PhysicsWorld::CollisionConstruction()};
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &config};
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::unique_ptr<btRigidBody>> bodies;
    std::vector<std::unique_ptr<btTypedConstraint>> joints;
    std::unique_ptr<btCollisionObject> ground;
    // The components' own defaults, so both sides use the same values.
    const Rigidbody bodyDefaults;
    const CharacterJoint coneDefaults;
    const BoxCollider colliderDefaults;

    static constexpr int kAll = PhysicsWorld::kStatic | PhysicsWorld::kKinematic | PhysicsWorld::kDynamic |
                                PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger | PhysicsWorld::kQuery;

    static btVector3 V(const Vector3& v) { return btVector3(v.x, v.y, v.z); }
    static std::unique_ptr<btBoxShape> Box(const Vector3& half) {
        auto box = std::make_unique<btBoxShape>(V(half));
        box->setMargin(std::min(0.04f, 0.2f * std::min({half.x, half.y, half.z})));
        return box;
    }
    // Bullet damps as v·(1 − d)^dt; the layer's drag means v / (1 + drag·dt) a step.
    static float Damping(float drag) {
        if (drag <= 0) return 0;
        return static_cast<float>(1.0 - std::pow(1.0 / (1.0 + static_cast<double>(drag) * kDt), 1.0 / kDt));
    }
    btRigidBody* Body(btCollisionShape* shape, const Vector3& p, float thin) {
        btRigidBody::btRigidBodyConstructionInfo info(1.0f, nullptr, shape, btVector3(1, 1, 1));
        auto b = std::make_unique<btRigidBody>(info);
        b->setFlags(b->getFlags() | BT_DISABLE_WORLD_GRAVITY);
        const btTransform pose(btQuaternion::getIdentity(), V(p));
        b->setWorldTransform(pose);
        b->setInterpolationWorldTransform(pose);
        btVector3 inertia;
        shape->calculateLocalInertia(bodyDefaults.mass, inertia);
        b->setMassProps(bodyDefaults.mass, inertia);
        b->updateInertiaTensor();
        b->setFriction(colliderDefaults.friction);
        b->setRestitution(colliderDefaults.bounciness);
        b->setDamping(Damping(bodyDefaults.drag), Damping(bodyDefaults.angularDrag));
        b->setGravity(btVector3(0, -9.81f, 0));
        b->setCcdMotionThreshold(thin);
        b->setCcdSweptSphereRadius(thin * 0.9f);
        world.addRigidBody(b.get(), PhysicsWorld::kDynamic, kAll);
        bodies.push_back(std::move(b));
        return bodies.back().get();
    }
    // The joint frame the layer builds: `axis` (x, or z for a hinge) and the secondary axis made square to it.
    static btTransform Frame(const Vector3& anchor, Vector3 axis, Vector3 second, bool hinge) {
        second = Normalized(second - axis * glm::dot(second, axis));
        if (second == vec::zero) second = Normalized(glm::cross(axis, std::fabs(axis.y) < 0.9f ? vec::up : vec::right));
        Vector3 x, y, z;
        if (hinge) {
            z = axis;
            x = second;
            y = glm::cross(z, x);
        } else {
            x = axis;
            y = second;
            z = glm::cross(x, y);
        }
        return btTransform(btMatrix3x3(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z), V(anchor));
    }
    BulletScene() {
        world.setGravity(btVector3(0, -9.81f, 0));
        world.setForceUpdateAllAabbs(false);
        shapes.push_back(Box(Vector3(20, 0.5f, 5)));
        ground = std::make_unique<btCollisionObject>();
        ground->setCollisionShape(shapes.back().get());
        ground->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        ground->setFriction(colliderDefaults.friction);
        ground->setRestitution(colliderDefaults.bounciness);
        ground->forceActivationState(ISLAND_SLEEPING);
        ground->setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
        world.addCollisionObject(ground.get(), PhysicsWorld::kStatic,
                                 PhysicsWorld::kKinematic | PhysicsWorld::kDynamic | PhysicsWorld::kBodyTrigger | PhysicsWorld::kQuery);
        for (int i = 0; i < kSmallBodies; ++i) {
            if (i % 2) shapes.push_back(Box(Vector3(0.15f)));
            else shapes.push_back(std::make_unique<btSphereShape>(0.15f));
            btRigidBody* b = Body(shapes.back().get(), SmallBodyPosition(i), 0.15f);
            b->setLinearFactor(btVector3(1, 1, 0));
            b->setAngularFactor(btVector3(0, 0, 1));
        }
        for (int r = 0; r < kRagdolls; ++r) {
            btRigidBody* bones[11] = {};
            for (int b = 0; b < 11; ++b) {
                const Vector3 h = kBones[b].size * 0.5f;
                shapes.push_back(Box(h));
                bones[b] = Body(shapes.back().get(), BoneWorld(r, b), std::min({h.x, h.y, h.z}));
            }
            for (int b = 1; b < 11; ++b) {
                btRigidBody* a = bones[b];
                btRigidBody* p = bones[kBones[b].parent];
                const bool hinge = kBones[b].hinge;
                const Vector3 axis = hinge ? Vector3(0, 0, 1) : Normalized(kBones[b].offset);
                const btTransform frame = Frame(BoneWorld(r, b), axis, hinge ? Vector3(0, 1, 0) : coneDefaults.swingAxis, hinge);
                const btTransform fa = a->getWorldTransform().inverse() * frame, fb = p->getWorldTransform().inverse() * frame;
                if (hinge) {
                    auto h = std::make_unique<btHingeConstraint>(*a, *p, fa, fb, false);
                    h->setLimit(-90 * kDeg2Rad, 0);
                    joints.push_back(std::move(h));
                } else {
                    auto cone = std::make_unique<btConeTwistConstraint>(*a, *p, fa, fb);
                    const float twist = std::max(std::fabs(coneDefaults.lowTwistLimit), std::fabs(coneDefaults.highTwistLimit)) * kDeg2Rad;
                    cone->setLimit(std::fabs(coneDefaults.swing2Limit) * kDeg2Rad, std::fabs(coneDefaults.swing1Limit) * kDeg2Rad, twist);
                    joints.push_back(std::move(cone));
                }
                world.addConstraint(joints.back().get(), true);
            }
        }
    }
    ~BulletScene() {
        for (auto& j : joints) world.removeConstraint(j.get());
        for (auto& b : bodies) world.removeRigidBody(b.get());
        world.removeCollisionObject(ground.get());
    }
    // One step and the probe's ray, filtered as the layer filters a query.
    int StepAndCast() {
        world.stepSimulation(kDt, 0, kDt);
        btCollisionWorld::ClosestRayResultCallback ray(btVector3(0, 10, 0), btVector3(0, -10, 0));
        ray.m_collisionFilterGroup = PhysicsWorld::kQuery;
        ray.m_collisionFilterMask = PhysicsWorld::kStatic | PhysicsWorld::kKinematic | PhysicsWorld::kDynamic |
                                    PhysicsWorld::kStaticTrigger | PhysicsWorld::kBodyTrigger;
        world.rayTest(ray.m_rayFromWorld, ray.m_rayToWorld, ray);
        return ray.hasHit() ? 1 : 0;
    }
};

// Bullet's material rules are process-wide: the layer installs its own when it starts, and the direct
// loop runs under the very same.
void InstallLayerMaterialRules() { PhysicsWorld::Get(); }

void BM_BulletAlone(benchmark::State& state) {
    InstallLayerMaterialRules();
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<BulletScene>();
        state.ResumeTiming();
        int hits = 0;
        for (int i = 0; i < kSteps; ++i) hits += scene->StepAndCast();
        benchmark::DoNotOptimize(hits);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BulletAlone)->Unit(benchmark::kMillisecond);

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n == 0 ? 0 : (n % 2 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]));
}

// The goal: our layer at most 1.25 times the direct loop, as the median of interleaved repetitions
// (one of ours, one direct, and again), each timed in thread CPU time, so a busy machine slows both alike.
void BM_LayerOverDirect(benchmark::State& state) {
    SetLogToStderr(false);
    RegisterPhysicsComponents();
    Physics::Install();
    InstallLayerMaterialRules();
    const int repetitions = static_cast<int>(state.range(0));
    std::vector<double> ours, direct, ratios;
    for (auto _ : state) {
        for (int r = 0; r < repetitions; ++r) {
            SceneManager::ResetAll();
            Physics::Reset();
            Time::Reset();
            BuildOurScene();
            double t0 = ThreadCpuSeconds();
            for (int i = 0; i < kSteps; ++i) App::Frame(kDt);
            const double a = ThreadCpuSeconds() - t0;
            SceneManager::ResetAll();

            auto scene = std::make_unique<BulletScene>();
            int hits = 0;
            t0 = ThreadCpuSeconds();
            for (int i = 0; i < kSteps; ++i) hits += scene->StepAndCast();
            const double b = ThreadCpuSeconds() - t0;
            benchmark::DoNotOptimize(hits);
            scene.reset();
            ours.push_back(a);
            direct.push_back(b);
            ratios.push_back(a / b);
        }
    }
    state.counters["ours_ms"] = 1000.0 * Median(ours);
    state.counters["direct_ms"] = 1000.0 * Median(direct);
    state.counters["ratio"] = Median(ratios);
    std::printf("our layer over the direct loop: %.3fx (median of %zu interleaved repetitions; goal <= 1.25x): %s\n", Median(ratios),
                ratios.size(), Median(ratios) <= 1.25 ? "met" : "NOT MET");
}
BENCHMARK(BM_LayerOverDirect)->Arg(9)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
