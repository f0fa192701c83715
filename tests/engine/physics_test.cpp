/*
 * Checks bodies, colliders, triggers, joints and queries by building small scenes, stepping frames
 * and asking where things are and what they were told. Box and Ball build the objects, Recorder
 * counts the enters its object receives, and RicochetTest adds surfaces and a thrown disc. Many
 * tests change a transform or a setting and query in the same frame, because such a change must
 * reach Bullet before the query answers. PhysicsTest resets physics before and after each test, so
 * nothing carries over. The numbers assume 60 frames a second.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "engine/async/Time.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/FixedJoint.h"
#include "engine/physics/HingeJoint.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

// Counts what physics tells its object.
class Recorder : public Component {
public:
    int collisions = 0;
    int triggers = 0;
    // A copy of the latest collision, to be looked at after the handler has returned.
    Collision last;
    Collider* lastTrigger = nullptr;
    // Runs inside the handler, after the count and the copy are made, so a test can change the
    // scene in the middle of contact reporting. Left empty, it is skipped.
    std::function<void()> onEnter;
    void OnCollisionEnter(const Collision& c) override {
        ++collisions;
        last = c;
        if (onEnter) onEnter();
    }
    void OnTriggerEnter(Collider* other) override {
        ++triggers;
        lastTrigger = other;
    }
};

struct PhysicsTest : testing_support::WorldTest {
    void SetUp() override {
        WorldTest::SetUp();
        RegisterPhysicsComponents();
        Physics::Install();
        Physics::Reset();
    }
    // The scene's own teardown runs first, while the physics state still stands, and that state is
    // reset after it.
    void TearDown() override {
        WorldTest::TearDown();
        Physics::Reset();
    }
    // Without a body the box is a static collider. The body is added last, when the collider it
    // has to gather is already there.
    static GameObject* Box(const std::string& name, Vector3 pos, Vector3 size, bool body = false) {
        GameObject* g = GameObject::Create(name);
        g->transform->SetPosition(pos);
        g->AddComponent<BoxCollider>()->size = size;
        if (body) g->AddComponent<Rigidbody>();
        return g;
    }
    // Unlike Box, a ball has a body unless told otherwise.
    static GameObject* Ball(const std::string& name, Vector3 pos, float radius, bool body = true) {
        GameObject* g = GameObject::Create(name);
        g->transform->SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        if (body) g->AddComponent<Rigidbody>();
        return g;
    }
};

TEST_F(PhysicsTest, ABouncingBallGetsOneEnterPerBounce) {
    // Centred at -0.5 and 1 high, so its top is at y 0. The other grounds in these tests are
    // placed the same way.
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    ground->tag = "Ground";
    ground->GetComponent<BoxCollider>()->bounciness = 0.8f;
    GameObject* ball = Ball("Ball", {0, 3, 0}, 0.25f);
    ball->GetComponent<SphereCollider>()->bounciness = 0.8f;
    auto* rec = ball->AddComponent<Recorder>();
    auto* groundRec = ground->AddComponent<Recorder>();
    Rigidbody* rb = ball->GetComponent<Rigidbody>();

    int bounces = 0;
    float lastVy = 0, firstBounce = 0;
    for (int i = 0; i < 300; ++i) {
        Step();
        const float vy = rb->velocity().y;
        // The first upward speed that follows a downward one.
        if (firstBounce == 0 && lastVy < 0 && vy > 0) firstBounce = vy;
        // A bounce counts only when the ball came down faster than 0.5 and goes up faster than
        // 0.02, so the small shaking of a ball nearly at rest is left out.
        if (lastVy < -0.5f && vy > 0.02f) ++bounces;
        lastVy = vy;
    }
    EXPECT_GE(bounces, 3);
    // The ball's underside falls 3 - 0.25 = 2.75 m, which gives about 7.35 m/s at the ground. A
    // factor of 0.8 leaves 5.9 and 0.64 leaves 4.7; the limit of 5.5 lies between them.
    EXPECT_GT(firstBounce, 0.75f * 7.35f);  // 0.8 on both sides averages to 0.8 (a product would give 0.64)
    EXPECT_EQ(rec->collisions, bounces);
    EXPECT_EQ(groundRec->collisions, bounces);
    EXPECT_EQ(rec->last.gameObject, ground);
    EXPECT_TRUE(rec->last.collider->CompareTag("Ground"));
    // The ground has no body, so the ball's record has none to name, while the ground's record
    // names the ball's.
    EXPECT_EQ(rec->last.rigidbody, nullptr);
    EXPECT_EQ(groundRec->last.rigidbody, rb);
    EXPECT_GT(rec->last.normal.y, 0.9f);  // from the ground toward the ball
    EXPECT_EQ(rec->triggers, 0);
}

TEST_F(PhysicsTest, ABodyAtRestOnTheGroundFallsAsleepAndWakesWhenTheGroundGoes) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* block = Box("Block", {0, 0.5f, 0}, {1, 1, 1}, true);
    Step(300);
    EXPECT_TRUE(block->GetComponent<Rigidbody>()->IsSleeping());
    // No force touches the sleeping block here; losing its support must be enough to wake it.
    ground->SetActive(false);
    Step(30);
    EXPECT_LT(block->transform->position().y, 0.0f);
}

TEST_F(PhysicsTest, ABodyFallingThroughATriggerEntersItOnceAndPassesThrough) {
    GameObject* zone = Box("Zone", {0, 0, 0}, {4, 1, 4});
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    auto* zoneRec = zone->AddComponent<Recorder>();
    GameObject* ball = Ball("Ball", {0, 2, 0}, 0.2f);
    auto* ballRec = ball->AddComponent<Recorder>();
    // A second and a half of falling, enough to leave the zone, which ends at y -0.5, far behind.
    Step(90);
    EXPECT_EQ(zoneRec->triggers, 1);
    EXPECT_EQ(zoneRec->lastTrigger, ball->GetComponent<SphereCollider>());
    EXPECT_EQ(ballRec->triggers, 1);
    EXPECT_EQ(ballRec->lastTrigger, zone->GetComponent<BoxCollider>());
    EXPECT_EQ(zoneRec->collisions + ballRec->collisions, 0);
    EXPECT_LT(ball->transform->position().y, -1.0f);
}

TEST_F(PhysicsTest, ARayNeverHitsTheColliderItStartsIn) {
    GameObject* a = Box("A", {0, 0, 0}, {1, 1, 1});
    GameObject* b = Box("B", {3, 0, 0}, {1, 1, 1});
    RaycastHit hit;
    // The origin is the centre of A, so the first hit is B, whose near face is at 3 - 0.5 = 2.5.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.transform, b->transform);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.x, -1.0f, 1e-3f);
    ASSERT_TRUE(Physics::Raycast({-3, 0, 0}, {1, 0, 0}, hit, 100));
    EXPECT_EQ(hit.transform, a->transform);
    EXPECT_NEAR(hit.point.x, -0.5f, 1e-3f);
    // A's near face is 2.5 from the origin, so a ray of length 2 ends before it.
    EXPECT_FALSE(Physics::Raycast({-3, 0, 0}, {1, 0, 0}, hit, 2.0f));  // short of A

    auto all = Physics::RaycastAll({-3, 0, 0}, {1, 0, 0}, 100);
    ASSERT_EQ(all.size(), 2u);
    // The hits are listed nearest first.
    EXPECT_EQ(all[0].transform, a->transform);
    EXPECT_EQ(all[1].transform, b->transform);
    // A zero direction gives no hits rather than an error.
    EXPECT_TRUE(Physics::RaycastAll({-3, 0, 0}, {0, 0, 0}, 100).empty());
}

TEST_F(PhysicsTest, OverlapSphereFindsEachColliderOnceTriggersIncludedOldestFirst) {
    GameObject* solid = Box("Solid", {1, 0, 0}, {1, 1, 1});
    GameObject* trigger = Box("Trigger", {-1, 0, 0}, {1, 1, 1});
    trigger->GetComponent<BoxCollider>()->isTrigger = true;
    // One body with two colliders (its own and a child's).
    GameObject* body = Ball("Body", {0, 1, 0}, 0.3f);
    body->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* child = GameObject::Create("Child", body->transform);
    child->transform->SetLocalPosition({0, 0.5f, 0});
    // No body of its own: it rides on the parent's, as attachedRigidbody confirms below. Its
    // lowest point is at 1.5 - 0.2 = 1.3, inside the sphere of 1.6.
    child->AddComponent<SphereCollider>()->radius = 0.2f;
    Box("Far", {10, 0, 0}, {1, 1, 1});

    auto found = Physics::OverlapSphere({0, 0, 0}, 1.6f);
    // The order is that of creation, not of distance, and the body is listed through both of its
    // colliders.
    std::vector<Collider*> expected = {solid->GetComponent<Collider>(), trigger->GetComponent<Collider>(),
                                       body->GetComponent<Collider>(), child->GetComponent<Collider>()};
    EXPECT_EQ(found, expected);
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), body->GetComponent<Rigidbody>());

    auto solidOnly = Physics::OverlapSphere({0, 0, 0}, 1.6f, QueryTriggers::Ignore);
    EXPECT_EQ(solidOnly.size(), 3u);

    // Switching a collider off takes effect on queries at once.
    trigger->SetActive(false);
    child->GetComponent<Collider>()->SetEnabled(false);
    // The trigger object and the child's collider are gone, which leaves the solid box and the
    // ball. No step was run in between.
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.6f).size(), 2u);
}

TEST_F(PhysicsTest, TheBodyQueriesSeeOnlyWhatRidesOnABody) {
    Box("Wall", {0, 0, 0}, {1, 1, 1});
    GameObject* body = Ball("Body", {0.8f, 0, 0}, 0.3f);
    body->GetComponent<Rigidbody>()->useGravity = false;
    GameObject* rider = GameObject::Create("Rider", body->transform);
    rider->transform->SetLocalPosition({0, 0.5f, 0});
    // A trigger on a child of the body counts as riding on it, so the body queries return it too.
    auto* riderTrigger = rider->AddComponent<SphereCollider>();
    riderTrigger->radius = 0.2f;
    riderTrigger->isTrigger = true;
    GameObject* far = Ball("Far", {6, 0, 0}, 0.3f);
    far->GetComponent<Rigidbody>()->useGravity = false;

    const std::vector<Collider*> onBody = {body->GetComponent<Collider>(), riderTrigger};
    EXPECT_EQ(Physics::OverlapSphereBodies({0, 0, 0}, 1.6f), onBody) << "the wall is never tested";
    // The broad look goes by boxes: a sphere whose box only grazes the ball's box still finds it, and
    // nothing static ever comes back.
    EXPECT_EQ(Physics::BodiesNear({0, 0, 0}, 1.6f), onBody);
    EXPECT_EQ(Physics::OverlapSphere({0, 0, 0}, 1.6f).size(), 3u) << "the wall is there for the full query";
    // The query's box spans x 3.0 to 5.8 and y -0.2 to 2.6, and the ball's box begins at x 5.7, so
    // the boxes overlap. The shapes do not: the centres are 2.0 apart and the radii add up to only
    // 1.7.
    EXPECT_EQ(Physics::BodiesNear({4.4f, 1.2f, 0}, 1.4f), std::vector<Collider*>{far->GetComponent<Collider>()});
    EXPECT_TRUE(Physics::BodiesNear({-3, 0, 0}, 1.0f).empty());
}

struct ExplosionCase {
    float gap;       // distance from the explosion to the nearest point of the ball
    float fraction;  // expected share of the force
};
// Reuses PhysicsTest's set-up and runs once for each gap given below.
class ExplosionTest : public PhysicsTest, public ::testing::WithParamInterface<ExplosionCase> {};

TEST_P(ExplosionTest, FallsOffWithTheDistanceToTheNearestPointAndActsForOneStep) {
    const ExplosionCase p = GetParam();
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.5f);
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->mass = 2;
    const float force = 600, radius = 2;
    // The ball has radius 0.5, so this point lies exactly the gap away from its surface.
    rb->AddExplosionForce(force, {-(0.5f + p.gap), 0, 0}, radius);
    Step(3);
    // Full force at the surface, falling evenly to none at the radius. With gap 1 and radius 2
    // half of 600 is left, so 300 on 2 kg acts for one fixed step. Three steps were run, so a
    // force that stayed on would give too much.
    const float expected = force * p.fraction * Time::fixedDeltaTime() / rb->mass;
    EXPECT_NEAR(rb->velocity().x, expected, 1e-3f);
    EXPECT_NEAR(rb->velocity().y, 0.0f, 1e-4f);
}

// A gap of 2.5 is beyond the radius of 2 and gives nothing. A gap of -0.3 puts the explosion at x
// -0.2, inside the ball, where the distance counts as zero and the force is full.
INSTANTIATE_TEST_SUITE_P(Falloff, ExplosionTest,
                         ::testing::Values(ExplosionCase{0.0f, 1.0f}, ExplosionCase{1.0f, 0.5f}, ExplosionCase{2.5f, 0.0f},
                                           ExplosionCase{-0.3f, 1.0f} /* inside the ball */));

TEST_F(PhysicsTest, AKinematicBodyFollowsItsTransformPushesOthersAndFallsWhenLetGo) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* block = Box("Block", {0, 3, 0}, {1, 1, 1}, true);
    Rigidbody* rb = block->GetComponent<Rigidbody>();
    Step(10);
    // Remembered in mid-fall: once kinematic, the block must hang at just this height.
    const float y = block->transform->position().y;
    EXPECT_LT(y, 3.0f);

    rb->isKinematic = true;
    Step(30);
    EXPECT_FLOAT_EQ(block->transform->position().y, y);

    // Moved by code: queries see it at once, and it shoves a ball out of its way.
    GameObject* ball = Ball("Ball", {3, 0.25f, 0}, 0.25f);
    block->transform->SetPosition({0, 0.5f, 0});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform, block->transform);
    // Centre 0.5 plus half the height of 1. No step has run since the move.
    EXPECT_NEAR(hit.point.y, 1.0f, 1e-3f);
    Step(20);
    // 60 frames of 0.05 carry the block 3 m, and its leading face from x 0.5 to 3.5, so a ball
    // pushed ahead of it must end beyond 3.5.
    for (int i = 0; i < 60; ++i) {
        block->transform->SetPosition(block->transform->position() + Vector3(0.05f, 0, 0));
        Step();
    }
    EXPECT_GT(ball->transform->position().x, 3.5f);
    // Pushing the ball must not move the kinematic block in turn.
    EXPECT_NEAR(block->transform->position().y, 0.5f, 1e-5f);

    block->transform->SetPosition({-5, 4, 0});
    // The body must start falling from the place set a line earlier, not from where it was last
    // simulated.
    rb->isKinematic = false;
    Step(30);
    EXPECT_LT(block->transform->position().y, 3.5f);
    EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST_F(PhysicsTest, ABodySwitchedOffAndOnKeepsItsVelocity) {
    GameObject* ball = Ball("Ball", {0, 0, 0}, 0.2f);
    Rigidbody* rb = ball->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({3, 0, 0});
    Step(6);
    ball->SetActive(false);
    const float x = ball->transform->position().x;
    Step(10);
    EXPECT_FLOAT_EQ(ball->transform->position().x, x);
    // While it is off, the ball is missing from queries as well as from the motion.
    EXPECT_FALSE(Physics::Raycast({x, 5, 0}, {0, -1, 0}));
    ball->SetActive(true);
    EXPECT_NEAR(rb->velocity().x, 3.0f, 1e-4f);
    Step(6);
    // Six frames at 3 m/s are 0.3 m, so the velocity was kept and not built up again.
    EXPECT_NEAR(ball->transform->position().x, x + 3.0f * 6 / 60, 1e-3f);
}

TEST_F(PhysicsTest, AFastSmallBodyDoesNotTunnelThroughAThinWall) {
    GameObject* wall = Box("Wall", {5, 0, 0}, {0.2f, 4, 4});
    auto* wallRec = wall->AddComponent<Recorder>();
    GameObject* disc = Ball("Disc", {0, 0, 0}, 0.15f);
    Rigidbody* rb = disc->GetComponent<Rigidbody>();
    rb->useGravity = false;
    rb->constraints = Rigidbody::FreezePositionZ;
    // At 60 m/s the disc covers 1 m in a frame, five times the wall's thickness, so looking only
    // at where it stands after each frame could miss the wall.
    rb->SetVelocity({60, 0, 0});
    Step(60);
    // The wall's near face is at 5 - 0.1 = 4.9.
    EXPECT_LT(disc->transform->position().x, 4.9f);
    EXPECT_EQ(wallRec->collisions, 1);
}

// The ricochet rule: a disc authored as the game's (radius 0.22, full bounce, no friction, free to spin
// about z only) thrown at the game's speed leaves each kind of surface at the mirror angle with its
// speed and no spin, the strike reported once with the velocity it struck with. Surfaces are authored
// as the game's: ground (bounce 0.8), wall, a metal block resting on the ground (mass 5) and an
// explosive block, all with friction 0.2.
struct RicochetSurface {
    const char* name;
    Vector3 normal;   // of the face struck
    Vector3 tangent;  // along it, the way the disc travels
};

struct RicochetTest : PhysicsTest {
    static constexpr float kSpeed = 60.0f;
    // Builds one surface so that the face to be struck passes through the origin: the ground's top
    // is -2 + 2, the wall's side 2 - 2, a block's top -0.5 + 0.5. A name other than the first
    // three gives the metal block.
    GameObject* Surface(const std::string& name) {
        Box("Floor", {0, -10.5f, 0}, {40, 1, 4});  // under everything, so the metal block rests
        if (name == "ground") return Material(Box("Ground", {0, -2, 0}, {20, 4, 2}), 0.8f);
        if (name == "wall") return Material(Box("Wall", {2, 0, 0}, {4, 20, 2}), 1.0f);
        if (name == "explosive block") return Material(Box("TNT", {0, -0.5f, 0}, {1, 1, 1}), 1.0f);
        GameObject* metal = Material(Box("Metal", {0, -0.5f, 0}, {1, 1, 1}, true), 1.0f);
        Rigidbody* rb = metal->GetComponent<Rigidbody>();
        rb->mass = 5;
        rb->constraints = Rigidbody::FreezePositionZ | Rigidbody::FreezeRotationX | Rigidbody::FreezeRotationY;
        // Reaches from the floor's top at y -10 to y -1, exactly the underside of the metal block.
        Box("Stand", {0, -5.5f, 0}, {1, 9, 1});
        return metal;
    }
    // Expects a BoxCollider on the object, and hands the object back so that it can wrap a call to
    // Box.
    static GameObject* Material(GameObject* g, float bounce) {
        auto* c = g->GetComponent<BoxCollider>();
        c->bounciness = bounce;
        c->friction = 0.2f;
        return g;
    }
    GameObject* Disc(bool ricochet) {
        GameObject* disc = Ball("Disc", {0, 0, 0}, 0.22f);
        auto* c = disc->GetComponent<SphereCollider>();
        c->bounciness = 1.0f;
        c->friction = 0.0f;
        c->ricochet = ricochet;
        Rigidbody* rb = disc->GetComponent<Rigidbody>();
        rb->useGravity = false;
        // With no drag and no gravity, any speed lost is lost in the bounce.
        rb->drag = rb->angularDrag = 0;
        rb->constraints = Rigidbody::FreezePositionZ | Rigidbody::FreezeRotationX | Rigidbody::FreezeRotationY;
        return disc;
    }
    struct Result {
        // The angle is measured from the face's normal, positive the way the disc was travelling.
        // The spin is the length of the angular velocity.
        float outDegrees = 0, speedRatio = 0, spin = 0;
        int enters = 0;
        float struckAlongNormal = 0;
    };
    // Throws the disc at the face's point (0, 0) from 3 m away, `degrees` from the normal.
    Result Throw(const RicochetSurface& s, float degrees, bool ricochet = true) {
        Surface(s.name);
        Step(30);  // the metal block settles on its stand
        GameObject* disc = Disc(ricochet);
        auto* rec = disc->AddComponent<Recorder>();
        const float a = glm::radians(degrees);
        // A unit vector: 0 degrees goes straight into the face, and larger angles lean toward the
        // tangent.
        const Vector3 in = s.tangent * std::sin(a) - s.normal * std::cos(a);
        // The centre is 0.22 from the face when the disc touches it at the origin; the start is 3
        // m back from there. For the ground at 45 degrees that is about (-2.12, 2.34, 0).
        disc->transform->SetPosition(s.normal * 0.22f - in * 3.0f);
        Rigidbody* rb = disc->GetComponent<Rigidbody>();
        rb->SetVelocity(in * kSpeed);
        Result r;
        // The way to the face takes about 3 frames. The limit of 40 ends the loop if the disc
        // never strikes.
        for (int i = 0; i < 40 && rec->collisions == 0; ++i) Step();
        r.enters = rec->collisions;
        // The relative velocity is taken against the other object, so adding that object's
        // velocity gives the disc's own at the moment of the strike.
        if (r.enters) r.struckAlongNormal = glm::dot(rec->last.relativeVelocity + rec->last.otherVelocity, s.normal);
        // Runs on a little so that a second enter, if one comes, is counted when enters is read
        // again below.
        Step(3);
        const Vector3 v = rb->velocity();
        // 0 means straight back along the normal, and a perfect mirror bounce gives the angle of
        // the throw.
        r.outDegrees = glm::degrees(std::atan2(glm::dot(v, s.tangent), glm::dot(v, s.normal)));
        r.speedRatio = glm::length(v) / kSpeed;
        r.spin = glm::length(rb->angularVelocity());
        r.enters = rec->collisions;
        return r;
    }
};

TEST_F(RicochetTest, TheDiscLeavesEverySurfaceAtTheMirrorAngleWithItsSpeedAndNoSpin) {
    // The explosive block's tangent points to -x, so a throw from the other side is covered as
    // well.
    const RicochetSurface surfaces[] = {{"ground", {0, 1, 0}, {1, 0, 0}},
                                        {"wall", {-1, 0, 0}, {0, 1, 0}},
                                        {"metal block", {0, 1, 0}, {1, 0, 0}},
                                        {"explosive block", {0, 1, 0}, {-1, 0, 0}}};
    for (const RicochetSurface& s : surfaces)
        for (float degrees : {0.0f, 15.0f, 32.0f, 45.0f, 60.0f, 70.0f, 80.0f}) {
            SCOPED_TRACE(std::string(s.name) + " at " + std::to_string(static_cast<int>(degrees)) + " degrees");
            // The 28 throws share one test, so each has to clear away the surface and disc of the
            // one before.
            SceneManager::ResetAll();
            Physics::Reset();
            const Result r = Throw(s, degrees);
            EXPECT_NEAR(r.outDegrees, degrees, 2.0f);
            EXPECT_GE(r.speedRatio, 0.95f);
            // The bounce may not add speed either.
            EXPECT_LE(r.speedRatio, 1.001f);
            EXPECT_LT(r.spin, 0.01f);
            EXPECT_EQ(r.enters, 1);
            // Negative because the disc moves against the normal. At 60 degrees it is -60 x 0.5 =
            // -30.
            EXPECT_NEAR(r.struckAlongNormal, -kSpeed * std::cos(glm::radians(degrees)), 0.5f) << "the strike reports the velocity it struck with";
        }
}

TEST_F(RicochetTest, WithoutTheRuleTheAverageRuleStillLosesSpeed) {
    // A ground of 0.8 and a disc of 1.0 average to 0.9, so a straight throw comes back with about
    // nine tenths of its speed, below the limit of 0.95.
    const Result r = Throw({"ground", {0, 1, 0}, {1, 0, 0}}, 0.0f, false);
    EXPECT_EQ(r.enters, 1);
    EXPECT_LT(r.speedRatio, 0.95f);
}

TEST_F(RicochetTest, AStruckMetalBlockIsPushedAsTheAverageRulePushesIt) {
    GameObject* metal = Surface("metal block");
    Step(30);
    GameObject* disc = Disc(true);
    // Level with the block's centre, so the strike pushes it sideways without tipping it.
    disc->transform->SetPosition({-3, -0.5f, 0});
    disc->GetComponent<Rigidbody>()->SetVelocity({kSpeed, 0, 0});
    Step(10);
    // Mean bounce 1, reduced mass 5/6 kg, 60 m/s: 100 N s into the 5 kg block.
    EXPECT_NEAR(metal->GetComponent<Rigidbody>()->velocity().x, 20.0f, 2.0f);
    // By the average rule alone the 1 kg disc would lose 100 m/s and leave at -40; the ricochet
    // rule gives it its full speed back.
    EXPECT_NEAR(disc->GetComponent<Rigidbody>()->velocity().x, -kSpeed, 0.5f);
}

TEST_F(PhysicsTest, SettingAPositionMovesTheBodyForAQueryInTheSameFrame) {
    GameObject* block = Box("Block", {0, 0, 0}, {1, 1, 1}, true);
    block->GetComponent<Rigidbody>()->useGravity = false;
    // Puts the body into Bullet at its first place, so that the move after it is a real change.
    Step();
    block->transform->SetPosition({10, 0, 0});
    RaycastHit hit;
    EXPECT_TRUE(Physics::Raycast({10, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.transform, block->transform);
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, hit));
    Step();
    // The step must not write the old place back over the one set by code.
    EXPECT_NEAR(block->transform->position().x, 10.0f, 1e-5f);
}

// The same ray asked again answers from what it found while nothing changed: every kind of change
// in between must be seen.
TEST_F(PhysicsTest, ARayAskedAgainSeesEveryChangeSinceItWasLastAsked) {
    GameObject* wall = Box("Wall", {0, 0, 0}, {1, 4, 1});
    // The same ray each time, so an answer kept from an earlier call could be used again if a
    // change went unnoticed.
    auto hits = [] { return Physics::RaycastAll({-5, 0, 0}, {1, 0, 0}, 10, QueryTriggers::Ignore); };
    ASSERT_EQ(hits().size(), 1u);
    EXPECT_EQ(hits().size(), 1u) << "asked again";
    wall->transform->SetPosition({0, 10, 0});
    EXPECT_TRUE(hits().empty()) << "moved away";
    wall->transform->SetPosition({0, 0, 0});
    ASSERT_EQ(hits().size(), 1u) << "moved back";
    wall->GetComponent<BoxCollider>()->isTrigger = true;
    EXPECT_TRUE(hits().empty()) << "a trigger now";
    wall->GetComponent<BoxCollider>()->isTrigger = false;
    ASSERT_EQ(hits().size(), 1u);
    GameObject* second = Box("Second", {2, 0, 0}, {1, 4, 1});
    EXPECT_EQ(hits().size(), 2u) << "a collider came on";
    second->SetActive(false);
    EXPECT_EQ(hits().size(), 1u) << "switched off";
    wall->GetComponent<BoxCollider>()->size = Vector3(1, 0.5f, 1);
    // The box now spans y 0.35 to 0.85 and clears the ray at y 0. With the old height or the old
    // position it would still be hit, so both changes must be seen.
    wall->transform->SetPosition({0, 0.6f, 0});
    EXPECT_TRUE(hits().empty()) << "shrunk and moved";
    // Its underside starts at 0.3, and one frame of falling leaves it well above the ray.
    GameObject* ball = Ball("Ball", {-2, 0.8f, 0}, 0.5f);
    Step();
    EXPECT_TRUE(hits().empty()) << "a ball above the line";
    Step(19);  // it falls onto the ray's line, moved by the steps alone
    ASSERT_LT(std::fabs(ball->transform->position().y), 0.5f);
    EXPECT_EQ(hits().size(), 1u) << "the ball fell";
}

// Asking about one collider must answer exactly what looking for it among every hit of the ray answers.
struct OneColliderRay {
    const char* name;
    // Builds the scene and returns the collider asked about; may set the ray.
    std::function<Collider*(Vector3& origin, Vector3& direction, float& length, QueryTriggers& triggers)> build;
    // The expected answer, written out so that two wrong answers that agree do not pass.
    bool meets;
};

class OneColliderRayTest : public PhysicsTest, public ::testing::WithParamInterface<OneColliderRay> {};

TEST_P(OneColliderRayTest, AnswersAsTheWholeRayDoes) {
    Box("Wall", {6, 0, 0}, {1, 4, 1});  // something else on every ray, in front of or beyond the target
    Vector3 origin(-5, 0, 0), direction(1, 0, 0);
    float length = 100;
    QueryTriggers triggers = QueryTriggers::Collide;
    // The builder may change the ray through its reference arguments, so it has to run before
    // either query.
    Collider* target = GetParam().build(origin, direction, length, triggers);
    ASSERT_NE(target, nullptr);
    // The single test first: it must bring queued moves in itself.
    const bool alone = Physics::RaycastMeets(*target, origin, direction, length, triggers);
    bool among = false;
    for (const RaycastHit& hit : Physics::RaycastAll(origin, direction, length, triggers)) among |= hit.collider == target;
    EXPECT_EQ(alone, among);
    EXPECT_EQ(alone, GetParam().meets);
}

// Adds a box as a child of the body without a body of its own, so that it becomes one part of the
// body's shape. The position is relative to the body.
Collider* Part(GameObject* body, const std::string& name, Vector3 local, Vector3 size) {
    GameObject* g = GameObject::Create(name, body->transform);
    g->transform->SetLocalPosition(local);
    auto* box = g->AddComponent<BoxCollider>();
    box->size = size;
    return box;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, OneColliderRayTest,
    ::testing::Values(
        OneColliderRay{"StaticBoxCrossed", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, true},
        OneColliderRay{"StaticBoxBesideTheRay", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           // The box spans y 0.55 to 0.65, and the ray runs along y 0.
                           return PhysicsTest::Box("T", {0, 0.6f, 0}, {1, 0.1f, 1})->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"RayTooShort", [](Vector3&, Vector3&, float& length, QueryTriggers&) -> Collider* {
                           // The near face is at -0.5, which is 4.5 from the origin at -5.
                           length = 4.4f;
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"RayEndsInside", [](Vector3&, Vector3&, float& length, QueryTriggers&) -> Collider* {
                           // Enough to pass the near face at 4.5 but not the far one at 5.5;
                           // entering is what counts.
                           length = 4.8f;
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, true},
        OneColliderRay{"RayStartsInside", [](Vector3& origin, Vector3&, float&, QueryTriggers&) -> Collider* {
                           // Inside the box, which spans -0.5 to 0.5, and a ray does not hit the
                           // collider it starts in.
                           origin = Vector3(0.2f, 0, 0);
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"RayPointsAway", [](Vector3&, Vector3& direction, float&, QueryTriggers&) -> Collider* {
                           direction = Vector3(-1, 0, 0);
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"ZeroDirection", [](Vector3&, Vector3& direction, float&, QueryTriggers&) -> Collider* {
                           direction = Vector3(0, 0, 0);
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"NoLength", [](Vector3&, Vector3&, float& length, QueryTriggers&) -> Collider* {
                           length = 0;
                           return PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<Collider>();
                       }, false},
        // Along the rotated box's edge, through a corner of its bounds that the box does not fill.
        OneColliderRay{"RotatedBoxWhoseBoundsOnlyTheRayCrosses", [](Vector3& origin, Vector3& direction, float&, QueryTriggers&) -> Collider* {
                           // The ray follows x + y = 0.9, which passes the centre at about 0.64,
                           // farther than the box's half side of 0.5. The upright bounds reach
                           // 0.71 on both axes, so their corner at x + y = 1.41 is crossed.
                           origin = Vector3(-3, 3.9f, 0);
                           direction = Vector3(1, -1, 0);
                           GameObject* g = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1});
                           g->transform->SetRotation(Euler(0, 0, 45));
                           return g->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"RotatedBoxCrossedAtItsCorner", [](Vector3& origin, Vector3&, float&, QueryTriggers&) -> Collider* {
                           // Turned by 45 degrees the box reaches up to 0.71, so y 0.6 meets it;
                           // unturned it would end at 0.5.
                           origin = Vector3(-5, 0.6f, 0);
                           GameObject* g = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1});
                           g->transform->SetRotation(Euler(0, 0, 45));
                           return g->GetComponent<Collider>();
                       }, true},
        OneColliderRay{"DiagonalRayThroughASphere", [](Vector3& origin, Vector3& direction, float&, QueryTriggers&) -> Collider* {
                           origin = Vector3(-3, -3, 0);
                           // Not of unit length, so the answer must not depend on the direction
                           // being normalised by the caller.
                           direction = Vector3(1, 1, 0);
                           return PhysicsTest::Ball("T", {0, 0, 0}, 0.5f, false)->GetComponent<Collider>();
                       }, true},
        OneColliderRay{"TriggerCountsWhenTriggersCollide", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           auto* c = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
                           c->isTrigger = true;
                           Step();
                           return c;
                       }, true},
        OneColliderRay{"TriggerIgnored", [](Vector3&, Vector3&, float&, QueryTriggers& triggers) -> Collider* {
                           // The target and its place are those of the case before; only the
                           // query's choice about triggers turns the answer round.
                           triggers = QueryTriggers::Ignore;
                           auto* c = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
                           c->isTrigger = true;
                           Step();
                           return c;
                       }, false},
        OneColliderRay{"TriggerRidingOnABody", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Ball("Body", {0, 3, 0}, 0.3f);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           // The body is at y 3 and the part at -3 from it, so the trigger lies on
                           // the ray while the ball does not.
                           Collider* c = Part(body, "T", {0, -3, 0}, {1, 1, 1});
                           c->isTrigger = true;
                           Step();
                           return c;
                       }, true},
        OneColliderRay{"SwitchedOff", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           auto* c = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1})->GetComponent<BoxCollider>();
                           c->SetEnabled(false);
                           return c;
                       }, false},
        OneColliderRay{"ObjectSwitchedOff", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* g = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1});
                           g->SetActive(false);
                           return g->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"MovedOntoTheRayJustNow", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* g = PhysicsTest::Box("T", {0, 5, 0}, {1, 1, 1});
                           // Syncs the box at its old place first, so the move after it is still
                           // waiting when the query is made.
                           Step();
                           g->transform->SetPosition({0, 0, 0});
                           return g->GetComponent<Collider>();
                       }, true},
        OneColliderRay{"MovedOffTheRayJustNow", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* g = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1});
                           Step();
                           g->transform->SetPosition({0, 5, 0});
                           return g->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"OnlyPartOfABody", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("Body", {0, 0, 0}, {1, 1, 1}, true);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           // Lies wholly inside the body's own box, whose face the ray meets
                           // first. The part must still be reported on its own account.
                           return Part(body, "T", {0, 0, 0}, {0.5f, 0.5f, 0.5f});
                       }, true},
        // The ray crosses the body's other part only.
        OneColliderRay{"OtherPartOfTheBodyCrossed", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("Body", {0, 0, 0}, {1, 1, 1}, true);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           // The part spans y 1.5 to 2.5, above the ray, so a hit on the body must
                           // not be taken for a hit on this part.
                           return Part(body, "T", {0, 2, 0}, {1, 1, 1});
                       }, false},
        OneColliderRay{"PartOfAMovedBody", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("Body", {0, 0, 0}, {1, 1, 1}, true);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           Collider* c = Part(body, "T", {0, 2, 0}, {1, 1, 1});
                           Step();
                           // Moves the part from y 2 to y 0, onto the ray, through its body and
                           // without a step.
                           body->transform->SetPosition({0, -2, 0});
                           return c;
                       }, true},
        OneColliderRay{"TheOnlyColliderOfABody", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1}, true);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           return body->GetComponent<Collider>();
                       }, true},
        // A body whose colliders are all off has an empty shape; its collider is not in the world.
        OneColliderRay{"BodyWithItsColliderOff", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1}, true);
                           body->GetComponent<Rigidbody>()->isKinematic = true;
                           body->GetComponent<Collider>()->SetEnabled(false);
                           return body->GetComponent<Collider>();
                       }, false},
        OneColliderRay{"BodySwitchedOffItsColliderStaysOn", [](Vector3&, Vector3&, float&, QueryTriggers&) -> Collider* {
                           GameObject* body = PhysicsTest::Box("T", {0, 0, 0}, {1, 1, 1}, true);
                           // Only the body is off; its collider is still on and still stops rays.
                           body->GetComponent<Rigidbody>()->SetEnabled(false);
                           return body->GetComponent<Collider>();
                       }, true}),
    [](const ::testing::TestParamInfo<OneColliderRay>& info) { return std::string(info.param.name); });

// The broad look walks the bodies itself; it must find what the broadphase's own box walk finds.
TEST_F(PhysicsTest, TheBroadLookFindsWhatTheBroadphaseWalkFinds) {
    Box("Wall", {0, -1, 0}, {8, 1, 1});
    GameObject* ball = Ball("Ball", {-2, 1, 0}, 0.3f);
    ball->GetComponent<Rigidbody>()->useGravity = false;
    ball->GetComponent<Rigidbody>()->SetVelocity({1.5f, 0, 0});
    GameObject* figure = Box("Figure", {2, 1, 0}, {0.5f, 1, 0.5f}, true);
    figure->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* arm = Box("Arm", {2.6f, 1.3f, 0}, {0.8f, 0.2f, 0.2f});
    // Keeps its world placement and becomes a second part of the figure's body.
    arm->transform->SetParent(figure->transform, true);
    GameObject* rider = GameObject::Create("Rider", ball->transform);
    rider->transform->SetLocalPosition({0, 0.6f, 0});
    auto* riderTrigger = rider->AddComponent<SphereCollider>();
    riderTrigger->radius = 0.2f;
    riderTrigger->isTrigger = true;
    GameObject* bone = Box("Bone", {0, 2.5f, 0}, {0.3f, 0.3f, 0.3f}, true);
    bone->GetComponent<Rigidbody>()->isKinematic = true;
    bone->GetComponent<Collider>()->SetEnabled(false);  // a body with an empty shape
    GameObject* mover = Box("Mover", {5, 3, 0}, {0.4f, 0.4f, 0.4f}, true);
    mover->GetComponent<Rigidbody>()->isKinematic = true;
    Step(3);
    mover->transform->SetPosition({-1, 0.5f, 0});  // moved by code since the step

    // The answer to compare with, taken from Bullet's own broadphase and brought into the same
    // form: colliders on bodies, in order of instance id, each once.
    auto walk = [](Vector3 center, float radius) {
        struct Boxes : btBroadphaseAabbCallback {
            std::vector<Collider*> found;
            bool process(const btBroadphaseProxy* proxy) override {
                // Takes the proxies whose group has one of these bits, which passes over static
                // colliders such as the wall. Returning true keeps the walk going.
                if (proxy->m_collisionFilterGroup & (PhysicsWorld::kKinematic | PhysicsWorld::kDynamic | PhysicsWorld::kBodyTrigger))
                    PhysicsWorld::CollidersOf(static_cast<const btCollisionObject*>(proxy->m_clientObject), found);
                return true;
            }
        } cb;
        const btVector3 r(radius, radius, radius), c(center.x, center.y, center.z);
        PhysicsWorld::Get().world().getBroadphase()->aabbTest(c - r, c + r, cb);
        std::vector<Collider*>& out = cb.found;
        // Drops colliders that are not attached to a body. The sort has to come before unique,
        // which only removes equal neighbours.
        out.erase(std::remove_if(out.begin(), out.end(), [](Collider* x) { return !x->attachedRigidbody(); }), out.end());
        std::sort(out.begin(), out.end(), [](const Collider* a, const Collider* b) { return a->GetInstanceID() < b->GetInstanceID(); });
        out.erase(std::unique(out.begin(), out.end()), out.end());
        return out;
    };
    int nonEmpty = 0, partial = 0;
    // Five radii over a grid of 23 by 15 points make 1725 comparisons, from a single point to a
    // box larger than the scene.
    for (float radius : {0.0f, 0.25f, 0.9f, 2.5f, 8.0f})
        for (float x = -4; x <= 4; x += 0.35f)
            for (float y = -1.5f; y <= 3.5f; y += 0.35f) {
                // Asked before the walk, so on the first round the mover's new place is still
                // waiting to be brought in by this call.
                const std::vector<Collider*> near = Physics::BodiesNear({x, y, 0}, radius);
                ASSERT_EQ(near, walk({x, y, 0}, radius)) << "at (" << x << ", " << y << ") radius " << radius;
                nonEmpty += !near.empty();
                // Five colliders ride on bodies here: ball, rider, figure, arm and mover. Fewer
                // than five means that the query really had to choose.
                partial += !near.empty() && near.size() < 5;
            }
    // Guards against a sweep that passes because both sides were empty, or full, nearly
    // everywhere.
    EXPECT_GT(nonEmpty, 100);
    EXPECT_GT(partial, 100);
    // Both see the mover where code put it, and the empty body never.
    const std::vector<Collider*> around = Physics::BodiesNear({-1, 0.5f, 0}, 0.1f);
    EXPECT_EQ(around, std::vector<Collider*>{mover->GetComponent<Collider>()});
}

// A collider that is on keeps its box between changes: each kind of change must reach it.
TEST_F(PhysicsTest, AColliderBoxFollowsEveryChangeOfItsPlacementAndShape) {
    GameObject* holder = GameObject::Create("Holder");
    GameObject* g = Box("Box", {1, 2, 0}, {2, 2, 2});
    g->transform->SetParent(holder->transform, false);
    auto* box = g->GetComponent<BoxCollider>();
    // Extents are half sizes. The box is asked straight after each change, with no step in
    // between, so a box kept from before the change would be caught.
    auto expect = [&](Vector3 centre, Vector3 extents, const char* after) {
        const Bounds b = box->bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.center[i], centre[i], 1e-4f) << after;
            EXPECT_NEAR(b.extents[i], extents[i], 1e-4f) << after;
        }
    };
    expect({1, 2, 0}, {1, 1, 1}, "start");
    expect({1, 2, 0}, {1, 1, 1}, "asked again");
    holder->transform->SetPosition({3, 0, 0});
    expect({4, 2, 0}, {1, 1, 1}, "parent moved");
    holder->transform->SetLocalScale({2, 2, 2});
    // The local position (1, 2, 0) doubles to (2, 4, 0) and is added to the parent's x of 3. The
    // half size doubles from 1 to 2.
    expect({5, 4, 0}, {2, 2, 2}, "parent scaled");
    box->size = Vector3(4, 2, 2);
    expect({5, 4, 0}, {4, 2, 2}, "size set");
    box->center = Vector3(0, 1, 0);
    // The centre's offset of 1 is scaled by the parent too, so y goes from 4 to 6.
    expect({5, 6, 0}, {4, 2, 2}, "centre set");
    g->SetActive(false);
    g->transform->SetLocalPosition({0, 0, 0});
    g->SetActive(true);
    // Local position zero puts the object at (3, 0, 0), and the scaled centre offset adds 2 to y.
    // The move was made while the collider was off and must still count.
    expect({3, 2, 0}, {4, 2, 2}, "moved while off");
    // A body's write-back moves it too.
    auto* rb = holder->AddComponent<Rigidbody>();
    rb->useGravity = false;
    rb->SetVelocity({0, -6, 0});
    // Six frames at 6 m/s downward are about 0.6 m.
    Step(6);
    const float y = holder->transform->position().y;
    EXPECT_LT(y, -0.3f);
    expect({3, y + 2, 0}, {4, 2, 2}, "its body fell");
}

// A box's bounds are the min and max of its eight corners as TransformPoint places them, bit for bit
// (whatever shortcut computes them): rotated, mirrored, scaled through a parent, off-centre.
TEST_F(PhysicsTest, ABoxsBoundsAreItsCornersExactly) {
    struct Case {
        Vector3 parentPos, parentEuler, parentScale, pos, euler, scale, center, size;
    };
    // In turn: nothing special, a turned box in a turned parent, mirrored by negative scales on
    // both levels, and a negative size in a small parent scale.
    const Case cases[] = {
        {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}},
        {{0.3f, -7, 2}, {0, 0, 33}, {1, 1, 1}, {1.1f, 2.2f, 0}, {10, 20, 30}, {1, 1, 1}, {0.25f, 0, 0}, {2, 0.5f, 1}},
        {{-4, 1e3f, 0}, {90, 0, 45}, {2, -1, 0.5f}, {0.1f, 0.2f, 0.3f}, {0, 180, 0}, {-1, 3, 1}, {0, -0.7f, 1}, {0.01f, 5, 0.3f}},
        {{1e-3f, 0, -1e-3f}, {-17, 5, 271}, {0.1f, 0.1f, 0.1f}, {123.456f, -0.001f, 0}, {0, 0, -89.5f}, {7, 7, 7}, {3, 3, 3}, {-1, 2, -0.5f}},
    };
    for (const Case& k : cases) {
        GameObject* parent = GameObject::Create("Parent");
        parent->transform->SetPosition(k.parentPos);
        parent->transform->SetRotation(Euler(k.parentEuler.x, k.parentEuler.y, k.parentEuler.z));
        parent->transform->SetLocalScale(k.parentScale);
        GameObject* g = GameObject::Create("Box", parent->transform);
        g->transform->SetLocalPosition(k.pos);
        g->transform->SetLocalRotation(Euler(k.euler.x, k.euler.y, k.euler.z));
        g->transform->SetLocalScale(k.scale);
        auto* box = g->AddComponent<BoxCollider>();
        box->center = k.center;
        box->size = k.size;
        const Vector3 h = k.size * 0.5f;
        // Starts from the opposite extremes, so the first corner replaces both.
        Vector3 mn(std::numeric_limits<float>::max()), mx(-std::numeric_limits<float>::max());
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose the side on each axis: i = 5 has bits 1 and 4 set and
            // gives +x, -y, +z.
            const Vector3 w = g->transform->TransformPoint(k.center + Vector3(i & 1 ? h.x : -h.x, i & 2 ? h.y : -h.y, i & 4 ? h.z : -h.z));
            mn = glm::min(mn, w);
            mx = glm::max(mx, w);
        }
        const Bounds expected = Bounds::FromMinMax(mn, mx);
        const Bounds b = box->bounds();
        for (int i = 0; i < 3; ++i) {
            // Compared exactly, with no tolerance: a different order of the float operations could
            // already fail here.
            EXPECT_EQ(b.center[i], expected.center[i]) << "case " << (&k - cases) << " axis " << i;
            EXPECT_EQ(b.extents[i], expected.extents[i]) << "case " << (&k - cases) << " axis " << i;
        }
        // Takes the box along with its parent. The step is needed because destruction waits for
        // the end of the frame.
        Destroy(parent);
        Step();
    }
}

// Two ways to end a joint: the joint itself goes, or the body it hangs from does.
enum class Release { DestroyJoint, SwitchAnchorOff };
class JointTest : public PhysicsTest, public ::testing::WithParamInterface<Release> {};

TEST_P(JointTest, APartHeldByAJointFallsOnceTheJointStopsActing) {
    GameObject* anchor = Box("Anchor", {0, 2, 0}, {0.5f, 0.5f, 0.5f}, true);
    anchor->GetComponent<Rigidbody>()->isKinematic = true;
    // Its top is at 1.65 and the anchor's underside at 1.75, so the two never touch and the joint
    // alone holds the part up.
    GameObject* part = Box("Part", {0, 1.4f, 0}, {0.3f, 0.5f, 0.3f}, true);
    auto* joint = part->AddComponent<FixedJoint>();
    joint->connectedBody = anchor->GetComponent<Rigidbody>();
    Step(60);
    EXPECT_TRUE(joint->acting());
    EXPECT_NEAR(part->transform->position().y, 1.4f, 0.02f);

    if (GetParam() == Release::DestroyJoint) Destroy(joint);
    else anchor->SetActive(false);
    Step(60);
    // A second of free fall is nearly 5 m, so even a late release would show.
    EXPECT_LT(part->transform->position().y, -1.0f);
}

INSTANTIATE_TEST_SUITE_P(Release, JointTest, ::testing::Values(Release::DestroyJoint, Release::SwitchAnchorOff));

TEST_F(PhysicsTest, AMeshColliderIsRebuiltAtRunTimeAndAnEmptyMeshIsHitByNothing) {
    GameObject* wall = GameObject::Create("Wall");
    auto* mesh = wall->AddComponent<MeshCollider>();
    // A mesh collider that has been given no mesh yet is already on; it must simply not be hit.
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    // Four corners and two triangles make a 2 x 2 square in the plane z 0, 5 away from the ray's
    // origin.
    mesh->SetMesh({{-1, -1, 0}, {1, -1, 0}, {1, 1, 0}, {-1, 1, 0}}, {0, 1, 2, 0, 2, 3});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({0, 0, -5}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.collider, mesh);
    EXPECT_NEAR(hit.distance, 5.0f, 1e-3f);
    // The sphere's centre is 0.1 off the plane and its radius 0.2, so it reaches through the
    // square.
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0.1f}, 0.2f).size() == 1);
    mesh->ClearMesh();
    EXPECT_FALSE(Physics::Raycast({0, 0, -5}, {0, 0, 1}));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0.1f}, 0.2f).empty());
    Step(2);  // and the step copes with a collider that has no shape
}

TEST_F(PhysicsTest, ABodyAddedAfterItsCollidersGathersThemAndShapesFollowScale) {
    GameObject* root = Box("Root", {0, 5, 0}, {1, 1, 1});
    GameObject* child = Box("Child", {2, 5, 0}, {1, 1, 1});
    child->transform->SetParent(root->transform);
    auto* rec = root->AddComponent<Recorder>();
    // Comes after both colliders, so it has to look for them: its own and the one on the child. No
    // step is needed for that.
    Rigidbody* rb = root->AddComponent<Rigidbody>();
    EXPECT_EQ(child->GetComponent<Collider>()->attachedRigidbody(), rb);
    EXPECT_EQ(rb->colliders().size(), 2u);

    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    Step(120);
    // Fell as one piece and the child's contact reached the body's object.
    EXPECT_NEAR(child->transform->position().x - root->transform->position().x, 2.0f, 0.05f);
    EXPECT_LT(root->transform->position().y, 1.0f);
    // The Recorder is on the root, so it also hears of contacts made by the child's box.
    EXPECT_GE(rec->collisions, 1);

    // Half size: a ray that grazed the old edge now misses.
    rb->isKinematic = true;
    root->transform->SetPosition({0, 5, 0});
    root->transform->SetRotation(Identity());
    // The box's top is at 5.5 and its side at x 0.5, and the ray reaches down to y 4, so it hits
    // at x 0.4.
    EXPECT_TRUE(Physics::Raycast({0.4f, 10, 0}, {0, -1, 0}, 6.0f));
    root->transform->SetLocalScale({0.5f, 0.5f, 0.5f});
    // At half scale the side is at 0.25: x 0.4 now misses and x 0.2 still hits.
    EXPECT_FALSE(Physics::Raycast({0.4f, 10, 0}, {0, -1, 0}, 6.0f));
    EXPECT_TRUE(Physics::Raycast({0.2f, 10, 0}, {0, -1, 0}, 6.0f));
}

TEST_F(PhysicsTest, HandlersMaySwitchCollidersAndBodiesOff) {
    Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* ball = Ball("Ball", {0, 1, 0}, 0.25f);
    GameObject* other = Ball("Other", {3, 1, 0}, 0.25f);
    auto* rec = ball->AddComponent<Recorder>();
    // Changes the ball and marks another object for destruction while contacts are being reported,
    // so the reporting has to stand such changes.
    rec->onEnter = [&] {
        ball->GetComponent<Rigidbody>()->isKinematic = true;
        ball->GetComponent<Collider>()->SetEnabled(false);
        Destroy(other);
    };
    Step(60);
    EXPECT_EQ(rec->collisions, 1);
    // The ray ends at y 0.5, above the ground, so the ground cannot be what it hits.
    EXPECT_FALSE(Physics::Raycast({0, 5, 0}, {0, -1, 0}, 4.5f));
}

// ---- the sync follows what changed ----

// The ray's first hit straight down at x, or null.
Transform* HitBelow(float x, float z = 0) {
    RaycastHit hit;
    return Physics::Raycast({x, 10, z}, {0, -1, 0}, hit, 20) ? hit.transform : nullptr;
}

enum class Moved { Body, ItsParent, ItsChildCollider };
class SleepingMoveTest : public PhysicsTest, public ::testing::WithParamInterface<Moved> {};

// A body asleep is skipped by the write-back and by Bullet; moved by code it must still be brought in.
TEST_P(SleepingMoveTest, ABodyMovedByCodeWhileAsleepIsWhereItsTransformSays) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 10});
    // The body sits between a plain parent and a child that carries the collider, so it can be
    // moved at three levels.
    GameObject* holder = GameObject::Create("Holder");
    GameObject* block = GameObject::Create("Block", holder->transform);
    block->transform->SetPosition({0, 0.5f, 0});
    block->AddComponent<Rigidbody>();
    GameObject* shape = GameObject::Create("Shape", block->transform);
    shape->transform->SetLocalPosition({0, 0, 0});
    shape->AddComponent<BoxCollider>();
    Rigidbody* rb = block->GetComponent<Rigidbody>();
    rb->constraints = Rigidbody::FreezeRotation;  // a part moved off the body's centre must not tip it
    Step(300);
    ASSERT_TRUE(rb->IsSleeping());
    // Makes sure the query found the shape at its old place before it is moved.
    ASSERT_EQ(HitBelow(0), shape->transform);

    switch (GetParam()) {
        // Each case brings the collider to x 6 and y 0.5, so the checks below serve all three.
        case Moved::Body: block->transform->SetPosition({6, 0.5f, 0}); break;
        case Moved::ItsParent: holder->transform->SetPosition({6, 0, 0}); break;
        case Moved::ItsChildCollider: shape->transform->SetLocalPosition({6, 0, 0}); break;
    }
    // Queries in the same frame see it where it is now, and nothing where it was.
    EXPECT_EQ(HitBelow(6), shape->transform);
    // Compared with the shape and not with null, because the ground still answers at x 0.
    EXPECT_NE(HitBelow(0), shape->transform);
    // Two seconds of frames, each one checked, so that the shape cannot jump back to its old place
    // for even one of them.
    for (int f = 0; f < 120; ++f) {
        Step();
        ASSERT_NEAR(shape->transform->position().x, 6.0f, 0.01f) << "frame " << f;
        ASSERT_NEAR(shape->transform->position().y, 0.5f, 0.03f) << "frame " << f;
        ASSERT_EQ(HitBelow(6), shape->transform) << "frame " << f;
        ASSERT_NE(HitBelow(0), shape->transform) << "frame " << f;
    }
}

INSTANTIATE_TEST_SUITE_P(Moved, SleepingMoveTest, ::testing::Values(Moved::Body, Moved::ItsParent, Moved::ItsChildCollider));

TEST_F(PhysicsTest, AStaticColliderMovedAwayByCodeWakesTheBodySleepingOnIt) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* block = Box("Block", {0, 0.5f, 0}, {1, 1, 1}, true);
    Step(300);
    ASSERT_TRUE(block->GetComponent<Rigidbody>()->IsSleeping());
    ground->transform->SetPosition({0, -5.5f, 0});
    // After half a second the block is still on its way to the ground's new top at y -5, so it
    // must be awake.
    Step(30);
    EXPECT_FALSE(block->GetComponent<Rigidbody>()->IsSleeping());
    EXPECT_LT(block->transform->position().y, -0.5f);
}

// A collider switched off stops listening: whatever happened to it meanwhile is taken when it comes back.
TEST_F(PhysicsTest, AColliderSwitchedOffMovedAndResizedIsSyncedWhenSwitchedOnAgain) {
    GameObject* wall = Box("Wall", {0, 0, 0}, {1, 1, 1});
    auto* box = wall->GetComponent<BoxCollider>();
    Step(5);
    ASSERT_EQ(HitBelow(0), wall->transform);

    box->SetEnabled(false);
    Step(5);
    EXPECT_EQ(HitBelow(0), nullptr);
    wall->transform->SetPosition({5, 0, 0});
    box->size = {3, 1, 1};
    Step(5);
    EXPECT_EQ(HitBelow(5), nullptr) << "still off";

    box->SetEnabled(true);
    EXPECT_EQ(HitBelow(0), nullptr);
    // Three wide at x 5, the box spans 3.5 to 6.5. With its old size it would end at 5.5 and be
    // missed here.
    EXPECT_EQ(HitBelow(6.4f), wall->transform) << "at its new place with its new size, at once";
    Step(5);
    EXPECT_EQ(HitBelow(6.4f), wall->transform);
    EXPECT_EQ(HitBelow(7), nullptr);

    // A body's part switched off and on: the body's shape holds it again.
    GameObject* body = Box("Body", {-5, 0, 0}, {1, 1, 1}, true);
    body->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* arm = Box("Arm", {-3, 0, 0}, {1, 1, 1});
    arm->transform->SetParent(body->transform);
    Step(2);
    ASSERT_EQ(HitBelow(-3), arm->transform);
    arm->GetComponent<BoxCollider>()->SetEnabled(false);
    Step(2);
    EXPECT_EQ(HitBelow(-3), nullptr);
    // The arm was 2 from the body at x -5; now it is 3 away, at x -2, and spans -2.5 to -1.5. So x
    // -3 must be free after it is switched on.
    arm->transform->SetLocalPosition({3, 0, 0});
    arm->GetComponent<BoxCollider>()->SetEnabled(true);
    Step(2);
    EXPECT_EQ(HitBelow(-3), nullptr);
    EXPECT_EQ(HitBelow(-2), arm->transform);
}

TEST_F(PhysicsTest, SettingsChangedAtRunTimeApplyAtTheNextStep) {
    GameObject* ground = Box("Ground", {0, -0.5f, 0}, {20, 1, 20});
    GameObject* block = Box("Block", {0, 0.5f, 0}, {1, 1, 1}, true);
    Rigidbody* rb = block->GetComponent<Rigidbody>();
    Step(300);
    ASSERT_TRUE(rb->IsSleeping());

    // A wider box under a sleeping body: it is pushed up out of it.
    block->GetComponent<BoxCollider>()->size = {1, 2, 1};
    Step(60);
    EXPECT_NEAR(block->transform->position().y, 1.0f, 0.05f);

    // The ground becomes a trigger: the body falls through it.
    ground->GetComponent<BoxCollider>()->isTrigger = true;
    Step(30);
    EXPECT_LT(block->transform->position().y, 0.0f);

    // Gravity off, then drag: the body slows and stops.
    rb->useGravity = false;
    // Clears the speed gained in the fall, so that only the push along x is left to be braked.
    rb->SetVelocity({0, 0, 0});
    rb->drag = 50;
    rb->SetVelocity({5, 0, 0});
    const float x = block->transform->position().x;
    Step(60);
    // Without drag, 5 m/s for one second would carry it 5 m.
    EXPECT_LT(block->transform->position().x - x, 0.5f);
    EXPECT_LT(std::fabs(rb->velocity().x), 0.01f);
}

// What moves a kinematic body by script each frame: its own transform, or the hierarchy above it.
class KinematicScript : public Component {
public:
    Transform* target = nullptr;
    // How far the target is moved in each frame, in world space.
    Vector3 step{0.05f, 0, 0};
    void Update() override { target->SetPosition(target->position() + step); }
};

enum class Driven { ItsOwnTransform, ItsParent };
class KinematicScriptTest : public PhysicsTest, public ::testing::WithParamInterface<Driven> {};

TEST_P(KinematicScriptTest, AKinematicBodyMovedByAScriptEveryFrameIsFollowedAndPushes) {
    Box("Ground", {0, -0.5f, 0}, {40, 1, 10});
    GameObject* rig = GameObject::Create("Rig");
    GameObject* paddle = Box("Paddle", {0, 0.5f, 0}, {0.5f, 1, 1}, true);
    paddle->transform->SetParent(rig->transform);
    paddle->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* ball = Ball("Ball", {2, 0.25f, 0}, 0.25f);
    ball->GetComponent<Rigidbody>()->constraints = Rigidbody::FreezePositionZ;
    Step(200);
    // The ball has to be asleep first, as the test also shows that a moving kinematic body wakes
    // what it meets.
    ASSERT_TRUE(ball->GetComponent<Rigidbody>()->IsSleeping());

    auto* script = rig->AddComponent<KinematicScript>();
    // The script sits on the rig in both cases; only the transform it moves differs. Moving the
    // rig reaches the paddle through the hierarchy.
    script->target = GetParam() == Driven::ItsOwnTransform ? paddle->transform : rig->transform;
    // Counted from 1, so after frame f the paddle stands at 0.05 x f and after the last one at 4.
    for (int f = 1; f <= 80; ++f) {
        Step();
        const float x = 0.05f * static_cast<float>(f);
        ASSERT_NEAR(paddle->transform->position().x, x, 1e-4f) << "frame " << f;
        // Bullet's body stands where the transform is: a ray just inside its leading face hits it.
        RaycastHit hit;
        // The leading face is at x + 0.25. A body two frames behind would end at x + 0.15 and be
        // missed by this ray.
        ASSERT_TRUE(Physics::Raycast({x + 0.2f, 5, 0}, {0, -1, 0}, hit, 10)) << "frame " << f;
        ASSERT_EQ(hit.transform, paddle->transform) << "frame " << f;
    }
    EXPECT_GT(ball->transform->position().x, 4.0f) << "the sleeping ball is woken and pushed along";
}

INSTANTIATE_TEST_SUITE_P(Driven, KinematicScriptTest, ::testing::Values(Driven::ItsOwnTransform, Driven::ItsParent));

// The box Bullet's broadphase holds for a body, and the one its own update would give it now.
struct BoxCheck {
    btVector3 heldMin, heldMax, dueMin, dueMax;
    bool Same() const {
        // Compares the bits of x, y and z and leaves out the unused fourth number. Even a
        // last-digit difference or a zero of the other sign counts.
        auto same = [](const btVector3& a, const btVector3& b) { return std::memcmp(a.m_floats, b.m_floats, 3 * sizeof(btScalar)) == 0; };
        return same(heldMin, dueMin) && same(heldMax, dueMax);
    }
};
// Finds the body's Bullet object by its user index and user pointer. If there is none, the test is
// marked as failed and an empty result is returned.
BoxCheck BoxesOf(const Rigidbody* rb) {
    btDiscreteDynamicsWorld& world = PhysicsWorld::Get().world();
    const btCollisionObjectArray& objects = world.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        btCollisionObject* o = objects[i];
        if (o->getUserIndex() != PhysicsWorld::kBody || o->getUserPointer() != rb) continue;
        BoxCheck b;
        world.getBroadphase()->getAabb(o->getBroadphaseHandle(), b.heldMin, b.heldMax);
        o->getCollisionShape()->getAabb(o->getWorldTransform(), b.dueMin, b.dueMax);
        // Bullet's own update widens a shape's box by this threshold on every side, so the due box
        // must be widened alike to match exactly.
        const btVector3 margin(gContactBreakingThreshold, gContactBreakingThreshold, gContactBreakingThreshold);
        b.dueMin -= margin;
        b.dueMax += margin;
        return b;
    }
    ADD_FAILURE() << "no Bullet body for " << rb->gameObject->name;
    return {};
}

TEST_F(PhysicsTest, AKinematicBodyToldItMovedWhereItStandsKeepsTheBroadphaseBoxItsPlaceGives) {
    // An animated figure's bones are told they moved every frame, often to where they already stand;
    // whatever the sync then skips, the broadphase must hold the box the body's place and shape give.
    GameObject* rig = GameObject::Create("Rig");
    GameObject* bone = Box("Bone", {0, 2, 0}, {0.5f, 1, 0.5f}, true);
    bone->transform->SetParent(rig->transform);
    Rigidbody* rb = bone->GetComponent<Rigidbody>();
    rb->isKinematic = true;
    BoxCollider* box = bone->GetComponent<BoxCollider>();
    Step(3);
    struct Change {
        const char* what;
        std::function<void()> apply;
    };
    // The changes run in order on one bone, so each starts from what the last one left. None of
    // them alters its height of 1 or its y of 2, which is why the top stays at 2.5 in the check at
    // the end.
    const std::vector<Change> changes = {
        {"set to the same place", [&] { bone->transform->SetLocalPosition(bone->transform->localPosition()); }},
        {"its parent set to the same place", [&] { rig->transform->SetPosition(rig->transform->position()); }},
        {"moved", [&] { rig->transform->SetPosition({1, 0, 0}); }},
        {"moved back", [&] { rig->transform->SetPosition({0, 0, 0}); }},
        // A new shape puts the body back into Bullet's world with a box of its own making.
        {"resized, then set to the same place", [&] {
             box->size = Vector3(1, 1, 1);
             bone->transform->SetLocalPosition(bone->transform->localPosition());
         }},
        {"resized back, its parent set to the same place", [&] {
             box->size = Vector3(0.5f, 1, 0.5f);
             rig->transform->SetPosition(rig->transform->position());
         }},
    };
    for (const Change& change : changes) {
        change.apply();
        // A query brings Bullet in line at once; then a step, and once more.
        EXPECT_TRUE(Physics::Raycast({bone->transform->position().x, 10, 0}, {0, -1, 0}, 20)) << change.what;
        EXPECT_TRUE(BoxesOf(rb).Same()) << change.what << ", after a query";
        // Applied again after the query has synced the first one, so the step now meets a body
        // that is told of a move to where it already stands.
        change.apply();
        Step();
        EXPECT_TRUE(BoxesOf(rb).Same()) << change.what << ", after a step";
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({bone->transform->position().x, 10, 0}, {0, -1, 0}, hit, 20)) << change.what;
        EXPECT_EQ(hit.transform, bone->transform) << change.what;
        EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f) << change.what;
    }
}

// The bar's angle below the horizontal, in degrees.
float Droop(const GameObject* bar) {
    // The bar's own x axis in world space. Measured with atan2, the angle goes on past 90 when the
    // bar swings beyond the vertical.
    const Vector3 along = bar->transform->rotation() * Vector3(1, 0, 0);
    return std::atan2(-along.y, along.x) * kRad2Deg;
}

TEST_F(PhysicsTest, AJointsSettingsChangedMidLevelApply) {
    GameObject* anchor = Box("Anchor", {0, 3, 0}, {0.2f, 0.2f, 0.2f}, true);
    anchor->GetComponent<Rigidbody>()->isKinematic = true;
    GameObject* bar = Box("Bar", {0.5f, 3, 0}, {1, 0.1f, 0.1f}, true);
    auto* hinge = bar->AddComponent<HingeJoint>();
    // The bar is 1 long and centred at x 0.5, so this is its left end, right at the anchor body.
    hinge->anchor = {-0.5f, 0, 0};
    hinge->axis = {0, 0, 1};
    hinge->useLimits = true;
    hinge->minLimit = -20;
    hinge->maxLimit = 20;
    hinge->connectedBody = anchor->GetComponent<Rigidbody>();
    Step(240);
    ASSERT_TRUE(hinge->acting());
    // Gravity turns the free end down until the limit of 20 stops it.
    EXPECT_NEAR(Droop(bar), 20.0f, 3.0f);
    EXPECT_TRUE(bar->GetComponent<Rigidbody>()->IsSleeping());

    // Wider limits: the bar (asleep at the old limit) drops to the new one, about the same pivot.
    hinge->minLimit = -60;
    hinge->maxLimit = 60;
    Step(180);
    EXPECT_NEAR(Droop(bar), 60.0f, 3.0f);
    // The bar's left end must still be at the anchor, so changing the limits did not shift the
    // pivot.
    EXPECT_NEAR(glm::distance(bar->transform->TransformPoint({-0.5f, 0, 0}), Vector3(0, 3, 0)), 0.0f, 0.02f);

    // No limits: it swings on down past the vertical.
    hinge->useLimits = false;
    float deepest = 0;
    for (int f = 0; f < 60; ++f) {
        Step();
        // The largest droop is kept because the bar swings, and the last frame need not be the
        // lowest.
        deepest = std::max(deepest, Droop(bar));
    }
    EXPECT_GT(deepest, 95.0f);

    // Another body to hang from, at the bar's far end: the joint is made again to it, and the bar
    // follows it up (the old anchor would hold the bar's near end at y 3).
    GameObject* other = Box("Other", bar->transform->TransformPoint({0.5f, 0, 0}), {0.2f, 0.2f, 0.2f}, true);
    other->GetComponent<Rigidbody>()->isKinematic = true;
    hinge->connectedBody = other->GetComponent<Rigidbody>();
    hinge->useLimits = true;
    // Both limits at 0 leave no room to turn, so the bar should move with the new body as one
    // piece. That is what the constant reach checks.
    hinge->minLimit = 0;
    hinge->maxLimit = 0;
    Step();
    ASSERT_TRUE(hinge->acting());
    const float reach = glm::distance(bar->transform->position(), other->transform->position());
    for (int f = 0; f < 90; ++f) {
        // 90 frames of 0.02 lift the body by 1.8 m.
        other->transform->SetPosition(other->transform->position() + Vector3(0, 0.02f, 0));
        Step();
    }
    EXPECT_GT(bar->transform->TransformPoint({-0.5f, 0, 0}).y, 3.3f) << "held by the new body, not the old";
    EXPECT_NEAR(glm::distance(bar->transform->position(), other->transform->position()), reach, 0.05f);
}

TEST_F(PhysicsTest, ComponentsAreRegisteredWithTheirFields) {
    const TypeInfo* rb = ComponentRegistry::Find("Rigidbody");
    // Stops the test here, since the pointer is used next. FindField gives null for a name that
    // was not registered.
    ASSERT_NE(rb, nullptr);
    for (const char* f : {"mass", "drag", "angularDrag", "useGravity", "isKinematic", "constraints"}) EXPECT_NE(rb->FindField(f), nullptr) << f;
    const TypeInfo* box = ComponentRegistry::Find("BoxCollider");
    ASSERT_NE(box, nullptr);
    for (const char* f : {"center", "size", "isTrigger", "bounciness", "friction"}) EXPECT_NE(box->FindField(f), nullptr) << f;
    const TypeInfo* hinge = ComponentRegistry::Find("HingeJoint");
    ASSERT_NE(hinge, nullptr);
    EXPECT_NE(hinge->FindField("connectedBody"), nullptr);
    for (const char* n : {"SphereCollider", "CapsuleCollider", "MeshCollider", "CharacterJoint", "FixedJoint"})
        EXPECT_NE(ComponentRegistry::Find(n), nullptr) << n;
}

}  // namespace
