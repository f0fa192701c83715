// Voltclad's rocket in flight: the launch, the arming that lets it pass through what it touches for its
// first 0.1 s, the portal, disc and restricted-area exceptions, and the blast: kills and limbs by
// distance, misses (never from a clone), metal blocks pushed, explosive blocks set off, cubes cut.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/Joint.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/Hostage.h"
#include "level/cubes/CircleClipper.h"
#include "level/cubes/DestructibleCube.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/weapons/Rocket.h"

using namespace engine;
using testing_support::Step;

namespace {

// Rockets are made under one pool object and stay inactive until a test shoots or activates them.
// Each blast test puts a rocket at a chosen point and calls Explode by hand, while the flight
// tests go through Shoot and let the frame steps carry it.
struct RocketTest : weapons_testing::WeaponsTest {
    GameObject* pool = nullptr;

    void SetUp() override {
        WeaponsTest::SetUp();
        // The portal cases put these two tags on their boxes, so they are registered before a test
        // body runs.
        for (const char* tag : {"Teleport", "Cloneport"}) Tags::Register(tag);
        pool = GameObject::Create("Pool");
    }

    // Returns null when the prefab cannot be spawned or carries no Rocket. The checks here are
    // EXPECT because gtest's ASSERT macros need a function that returns void, so a test that wants
    // to stop on null must assert for itself.
    Weapons::Rocket* MakeRocket(int id = 0) {
        GameObject* g = Spawn("Prefabs/Weapons/Rocket", Vector3(0, 0, 0), pool->transform);
        if (!g) return nullptr;
        // Inactive, so a test can place the rocket, mark it as a clone or turn gravity off before
        // it takes part in a frame. Shoot activates it.
        g->SetActive(false);
        auto* rocket = g->GetComponent<Weapons::Rocket>();
        EXPECT_TRUE(rocket);
        if (rocket) rocket->id = id;
        return rocket;
    }
    // A rocket standing armed at `pos` (no flight), ready to be blown up by hand.
    Weapons::Rocket* RocketAt(Vector3 pos) {
        // Position comes first, while the rocket is inactive, and gravity goes off before the one
        // step. The rocket therefore hangs exactly at the given point, and the blast distances in
        // the tests can be read from it.
        Weapons::Rocket* r = MakeRocket();
        r->transform->SetPosition(pos);
        r->gameObject->SetActive(true);
        r->GetComponent<Rigidbody>()->useGravity = false;
        Step();
        return r;
    }
    // Names of the objects that still hold a live joint, inactive children included. A joint
    // already marked for destruction is skipped because it may still be found on its object. Being
    // a set, it counts an object with two joints once.
    static std::set<std::string> Joints(Component* c) {
        std::set<std::string> names;
        for (Joint* j : c->gameObject->GetComponentsInChildren<Joint>(true))
            if (!j->destroyRequested()) names.insert(j->gameObject->name);
        return names;
    }
};

// The direction (0.6, 0.8) has length 1, so the force is 5 and the expected speed is 5 * 7.5 =
// 37.5.
TEST_F(RocketTest, TheLaunchIsOneImpulseOfSevenAndAHalfTimesTheForce) {
    Weapons::Rocket* rocket = MakeRocket();
    ASSERT_TRUE(rocket);
    rocket->Shoot(Vector2(1, 2), Vector2(0.6f, 0.8f) * 5.0f);
    EXPECT_TRUE(rocket->isUsed);
    EXPECT_TRUE(rocket->gameObject->activeSelf());
    EXPECT_EQ(rocket->transform->localPosition(), Vector3(1, 2, 0));
    // Read before the first step, so gravity has not yet changed the launch speed.
    const Vector3 v = rocket->GetVelocity();
    EXPECT_NEAR(glm::length(v), 37.5f, 0.1f);
    EXPECT_NEAR(v.x / glm::length(v), 0.6f, 1e-3f);
    Step();
    // The nose follows the flight.
    EXPECT_GT(glm::dot(rocket->transform->up(), glm::normalize(rocket->GetVelocity())), 0.999f);
    EXPECT_FALSE(rocket->exploded());
    // A rocket still in flight is not a miss; the count changes when its fate is settled.
    EXPECT_EQ(game->missingShootCount, 0u);
}

TEST_F(RocketTest, PointBlankItPassesThroughAWallUntilArmedThenExplodesInsideIt) {
    // A thick wall right in front of the hand: the weakest shot is still inside it at 0.1 s.
    StaticBox("Wall", "Ground", Vector3(1.8f, 0, 0), Vector3(3, 4, 2));
    Weapons::Rocket* rocket = MakeRocket();
    // The launch speed is 2.2 * 7.5 = 16.5 units a second, so after 0.1 s the rocket is near 0.1 +
    // 1.65 = 1.75, well inside a wall that spans x from 0.3 to 3.3.
    rocket->Shoot(Vector2(0.1f, 0), Vector2(2.2f, 0));
    int explodedAt = -1;
    for (int frame = 1; frame <= 12 && explodedAt < 0; ++frame) {
        Step();
        if (rocket->exploded()) explodedAt = frame;
        // Five frames of 1/60 s make 0.083 s, still short of the 0.1 s arming time.
        if (frame <= 5) {
            EXPECT_FALSE(rocket->exploded()) << "unarmed at frame " << frame;
        }
    }
    // Also fails on -1, the value left when the rocket did not explode within 12 frames. Frame 6
    // is 0.1 s to the rounding of the summed frame times, so frame 7 is accepted too.
    ASSERT_GE(explodedAt, 6);
    EXPECT_LE(explodedAt, 7);
    EXPECT_GE(rocket->timer(), Weapons::Rocket::kArmTime - 1e-5f);
    EXPECT_GT(rocket->transform->position().x, 0.3f) << "it flew into the wall";
    EXPECT_LT(rocket->transform->position().x, 3.3f);
    // The rocket object itself stays active, since the blast is its child and would vanish with
    // it. Its collider, sprite and physics motion are switched off instead.
    EXPECT_FALSE(rocket->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(rocket->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_FALSE(rocket->GetComponent<SpriteRenderer>()->enabled());
    GameObject* blast = rocket->transform->Find("Explosion")->gameObject;
    EXPECT_TRUE(blast->activeSelf());
    // One of three blast animations is chosen per explosion, so the test reads the choice and
    // builds the matching animator flag from it.
    const int k = rocket->explosionVariant();
    ASSERT_GE(k, 1);
    ASSERT_LE(k, 3);
    EXPECT_TRUE(blast->GetComponent<Animator>()->GetBool("IsExplosion" + std::to_string(k)));
    EXPECT_EQ(game->missingShootCount, 1u) << "nobody caught";
    // 1.725 s later the rocket is put away.
    Step(static_cast<int>(1.725 * 60) - 2);
    EXPECT_TRUE(rocket->gameObject->activeSelf());
    // The 1.725 s are 103.5 frames. The step above ran 103 - 2 = 101 of them, and three more make
    // 104, so the two checks bracket the moment.
    Step(3);
    EXPECT_FALSE(rocket->gameObject->activeSelf());
    // Putting the rocket away must not count the same miss a second time.
    EXPECT_EQ(game->missingShootCount, 1u);
}

TEST_F(RocketTest, AnArmedRocketDoesNotSlipThroughAThinSurfaceBetweenTwoFrames) {
    // At full force the rocket covers 0.625 units a frame; this sheet is far thinner than that.
    StaticBox("Sheet", "Ground", Vector3(6.0f, 0, 0), Vector3(0.02f, 4, 2));
    Weapons::Rocket* rocket = MakeRocket();
    rocket->GetComponent<Rigidbody>()->useGravity = false;
    rocket->Shoot(Vector2(0, 0), Vector2(5.0f, 0));
    // The sheet is 6 / 0.625 = 9.6 frames away, after arming at about frame 6. Thirty frames is
    // just a ceiling that ends the loop if nothing sets the rocket off.
    for (int frame = 0; frame < 30 && !rocket->exploded(); ++frame) Step();
    ASSERT_TRUE(rocket->exploded());
    EXPECT_NEAR(rocket->transform->position().x, 6.0f, 0.2f) << "it stops at the sheet";
}

TEST_F(RocketTest, PortalsDiscsAndTheRestrictedAreaDoNotSetItOff) {
    // One row is a set of tags that touch an armed rocket together, and what must follow. Hidden
    // means that the rocket object was deactivated, which is a different end from exploding.
    struct Case {
        const char* name;
        std::vector<const char*> touching;
        bool clone;
        bool exploded;
        bool hidden;
        unsigned misses;
    };
    // The combinations matter more than the single tags: a disc holds the blast back even beside a
    // wall, while a portal or the restricted area does not. The restricted area alone puts the
    // rocket away as a miss, unless it is a clone.
    const Case cases[] = {
        {"a teleport's trigger alone", {"Teleport"}, false, false, false, 0},
        {"a clone portal's trigger alone", {"Cloneport"}, false, false, false, 0},
        {"a flying disc beside a wall", {"Hookdisc", "Ground"}, false, false, false, 0},
        {"the restricted area alone", {"RestrictedArea"}, false, false, true, 1},
        {"the restricted area alone, a clone", {"RestrictedArea"}, true, false, true, 0},
        {"the restricted area and a wall", {"RestrictedArea", "Ground"}, false, true, false, 1},
        {"a portal's trigger and a wall", {"Teleport", "Ground"}, false, true, false, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The game object is shared by all rows, so the count starts again for each.
        game->missingShootCount = 0;
        Weapons::Rocket* rocket = MakeRocket();
        rocket->isClone = c.clone;
        rocket->transform->SetPosition(Vector3(0, 10, 0));
        rocket->gameObject->SetActive(true);
        rocket->GetComponent<Rigidbody>()->useGravity = false;
        // Eight frames are 0.133 s, past the arming time, so a rocket that does not explode below
        // was held back by the tag rules and not by arming.
        Step(8);  // armed, touching nothing
        ASSERT_GE(rocket->timer(), Weapons::Rocket::kArmTime);
        std::vector<GameObject*> things;
        for (const char* tag : c.touching) {
            // The box appears around a rocket already hanging there, so it is contact, not flight,
            // that is tested. The tag doubles as the object's name.
            GameObject* g = StaticBox(tag, tag, Vector3(0, 10, 0), Vector3(1, 1, 1));
            // Portals are triggers; the other things are solid.
            if (std::string(tag) == "Teleport" || std::string(tag) == "Cloneport") g->GetComponent<BoxCollider>()->isTrigger = true;
            things.push_back(g);
        }
        Step();
        EXPECT_EQ(rocket->exploded(), c.exploded);
        EXPECT_EQ(!rocket->gameObject->activeSelf(), c.hidden);
        EXPECT_EQ(game->missingShootCount, c.misses);
        // Every row uses the same spot, so the boxes and the rocket must be gone before the next
        // one. The step after the Destroy calls lets them take effect.
        for (GameObject* g : things) Destroy(g);
        Destroy(rocket->gameObject);
        Step();
    }
}

TEST_F(RocketTest, ThePortalHooksAndALaserHit) {
    Weapons::Rocket* rocket = MakeRocket();
    rocket->GetComponent<Rigidbody>()->useGravity = false;
    rocket->Shoot(Vector2(0, 50), Vector2(3, 0));
    // Three frames of flight give the trail some points, so that clearing it can be seen. The
    // speed stays 3 * 7.5 = 22.5 because gravity is off.
    Step(3);
    auto* trail = rocket->GetComponent<TrailRenderer>();
    ASSERT_GT(trail->positionCount(), 0);
    EXPECT_NEAR(rocket->GetVelocity().x, 22.5f, 0.1f);
    // A teleport: hidden, trail cleared; shown at the exit with its velocity turned.
    rocket->PrepareToTeleport();
    EXPECT_FALSE(rocket->gameObject->activeSelf());
    EXPECT_EQ(trail->positionCount(), 0);
    EXPECT_FALSE(rocket->exploded());
    rocket->transform->SetPosition(Vector3(-20, 50, 0));
    rocket->gameObject->SetActive(true);
    rocket->SetVelocity(Vector3(0, 10, 0));
    EXPECT_EQ(rocket->GetVelocity(), Vector3(0, 10, 0));
    // One frame at 10 units a second moves the rocket 0.167 up, hence the bound of 50.1 below. The
    // nose must turn from sideways to upward in that same frame.
    Step();
    EXPECT_FALSE(rocket->exploded()) << "the jump is not traced as a flight";
    EXPECT_NEAR(rocket->transform->position().x, -20, 1e-3f);
    EXPECT_GT(rocket->transform->position().y, 50.1f);
    EXPECT_GT(rocket->transform->up().y, 0.999f);
    EXPECT_EQ(game->missingShootCount, 0u);

    // A laser's ray sets off a rocket not yet armed.
    Weapons::Rocket* fresh = MakeRocket();
    fresh->Shoot(Vector2(0, 60), Vector2(3, 0));
    // No frame runs between the shot and the laser, so the timer is still below the arming time
    // and the blast cannot come from contact.
    fresh->DestroyByLaser();
    EXPECT_TRUE(fresh->exploded());
    EXPECT_LT(fresh->timer(), Weapons::Rocket::kArmTime);
    EXPECT_EQ(game->missingShootCount, 1u);
}

// The slot changes at k = 0.3, 0.5, 0.8 and 1, and each limit belongs to the nearer, higher slot:
// 0.45 / 1.5 = 0.3 still gives 5, while 0.46 gives 4. The pairs in the table sit on both sides of
// each limit.
TEST_F(RocketTest, TheDismembermentSlotFallsWithDistance) {
    struct Case {
        float distance;
        int slot;
    };
    // k = distance / 1.5; exactly 1.5 away is k = 1 and slot 2.
    const Case cases[] = {{0, 5}, {0.45f, 5}, {0.46f, 4}, {0.75f, 4}, {0.76f, 3}, {1.2f, 3}, {1.21f, 2}, {1.5f, 2}, {1.51f, 1}, {4, 1}};
    for (const Case& c : cases) EXPECT_EQ(Weapons::Rocket::DismemberSlot(c.distance), c.slot) << c.distance;
}

TEST_F(RocketTest, ABlastKillsAnEnemyAndAHostageTheEnemyLosingItsHead) {
    Level* level = LoadLevel(3, ::Hero::Voltclad);
    (void)level;
    auto* lm = Manager::LevelManager::Instance.Get();
    GameObject* enemyObject = Spawn("Prefabs/Figures/Enemy", Vector3(1.0f, 4, 0));
    GameObject* hostageObject = Spawn("Prefabs/Figures/Hostage", Vector3(-0.3f, 4, 0));
    ASSERT_TRUE(enemyObject && hostageObject);
    auto* enemy = enemyObject->GetComponent<Characters::Enemy>();
    auto* hostage = hostageObject->GetComponent<Characters::Hostage>();
    // The lists are replaced by hand so that the level's figures are exactly the two standing in
    // this blast.
    lm->currentEnemies = {enemy};
    lm->currentHostages = {hostage};
    Step();
    Weapons::Rocket* rocket = RocketAt(Vector3(0, 4.4f, 0));  // 0.5 from the hostage's feet: slot 4 of 5
    LogCapture log;
    rocket->Explode();
    EXPECT_TRUE(rocket->hasKilled());
    // The casts give both pointers one type, which the braced list needs to be deduced.
    for (Characters::Character* c : {static_cast<Characters::Character*>(enemy), static_cast<Characters::Character*>(hostage)}) {
        EXPECT_TRUE(c->isDead);
        EXPECT_TRUE(c->killedByBomb);
        EXPECT_TRUE(c->RagDollOn);
    }
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillEnemy"), 1);
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillHostage"), 1);
    EXPECT_EQ(game->enemyDieCount, 1u);
    EXPECT_TRUE(game->finishLevel) << "the hostage's death loses at once";
    EXPECT_EQ(std::string(game->outcome()), "lose");
    EXPECT_EQ(game->missingShootCount, 0u);
    Step();
    // The enemy loses exactly its head; the hostage, four of its five limb bones or all of them.
    std::set<std::string> enemyJoints = Joints(enemy);
    EXPECT_EQ(enemyJoints.size(), 9u);
    EXPECT_FALSE(enemyJoints.count(Characters::Character::kHeadBone));
    const std::set<std::string> hostageJoints = Joints(hostage);
    int lost = 0;
    // A bone counts as lost when no live joint is left on the object of that name.
    for (const std::string& bone : Characters::Character::kDismemberBones) lost += hostageJoints.count(bone) ? 0 : 1;
    EXPECT_GE(lost, 4);
    // The figure starts with 10 joints, so this also proves that nothing outside the listed bones
    // came off. The enemy's 9 above is the same sum with one bone lost.
    EXPECT_EQ(hostageJoints.size(), 10u - lost);

    // A second blast over the same, now dead, figures reports no death again and counts a miss.
    log.Clear();
    Weapons::Rocket* second = RocketAt(Vector3(0.5f, 4.5f, 0));
    second->Explode();
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKill"), 0);
    EXPECT_EQ(game->enemyDieCount, 1u);
}

TEST_F(RocketTest, ABlastThatKillsNobodyIsOneMissExceptFromAClone) {
    struct Case {
        const char* name;
        bool deadFigure;
        bool clone;
        unsigned misses;
    };
    const Case cases[] = {
        {"nobody near", false, false, 1},
        {"only a figure already dead", true, false, 1},
        {"nobody near, a clone", false, true, 0},
        {"only a figure already dead, a clone", true, true, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->missingShootCount = 0;
        Characters::Enemy* dead = nullptr;
        if (c.deadFigure) {
            dead = Figure("Dead", "Enemy", Vector3(0.5f, 20, 0));
            // The flag is set directly instead of killing the figure, so it does not crumple and
            // the blast still finds it.
            dead->isDead = true;  // died in the restricted area: its own box is still on
        }
        Step();
        Weapons::Rocket* rocket = RocketAt(Vector3(0, 20, 0));
        rocket->isClone = c.clone;
        LogCapture log;
        rocket->Explode();
        EXPECT_FALSE(rocket->hasKilled());
        EXPECT_EQ(game->missingShootCount, c.misses);
        EXPECT_EQ(log.Count(LogLevel::Log, "OnKill"), 0);
        // The next row blasts the same spot, so this row's figure and rocket are removed first.
        if (dead) Destroy(dead->gameObject);
        Destroy(rocket->gameObject);
        Step();
    }
}

TEST_F(RocketTest, ALastRocketThatKillsNobodyStillLeadsToTheOutcome) {
    LoadLevel(1, ::Hero::Voltclad);
    auto* lm = Manager::LevelManager::Instance.Get();
    // Six units away, this enemy outlives the blast, so the outcome has to be a loss.
    Characters::Enemy* far = Figure("Enemy", "Enemy", Vector3(6, 0, 0));
    lm->currentEnemies = {far};
    Characters::Enemy* dead = Figure("Dead", "Enemy", Vector3(0.5f, 0, 0));
    dead->isDead = true;
    Step();
    // The rocket is set off by hand instead of being thrown, so its shot has to be counted here.
    game->AddShootCount();
    Weapons::Rocket* rocket = RocketAt(Vector3(0, 0, 0));
    LogCapture log;
    rocket->Explode();
    EXPECT_EQ(log.Count(LogLevel::Log, "Check Win Or Lose"), 1);
    // Five seconds of frames and two to spare, 302 steps, for the outcome to be settled after the
    // check is logged.
    Step(static_cast<int>((2.0 + 3.0) * 60) + 2);
    EXPECT_TRUE(game->finishLevel);
    EXPECT_EQ(std::string(game->outcome()), "lose");
}

TEST_F(RocketTest, ABlastPushesMetalBlocksAndSetsOffExplosiveBlocksATenthLater) {
    GameObject* metal = StaticBox("Metal", "MetalBlock", Vector3(1.0f, 30, 0), Vector3(0.5f, 0.5f, 0.5f));
    auto* body = metal->AddComponent<Rigidbody>();
    body->useGravity = false;
    body->constraints = weapons_testing::kPlane;
    // No Rigidbody is added here, so the push has nothing to act on and must pass the block by.
    GameObject* bare = StaticBox("BareMetal", "MetalBlock", Vector3(-1.0f, 30, 0), Vector3(0.5f, 0.5f, 0.5f));
    GameObject* tnt = Spawn("Prefabs/Blocks/TNTBlock", Vector3(0, 31.2f, 0));
    ASSERT_TRUE(tnt);
    auto* block = tnt->GetComponent<Blocks::TNTBlock>();
    Step();
    Weapons::Rocket* rocket = RocketAt(Vector3(0, 30, 0));
    rocket->Explode();
    EXPECT_TRUE(block->explode) << "set off at once";
    EXPECT_TRUE(block->cube->activeSelf()) << "its blast comes later";
    Step();
    EXPECT_GT(body->velocity().x, 1.0f) << "pushed away from the blast";
    EXPECT_EQ(bare->transform->position(), Vector3(-1.0f, 30, 0)) << "a block without a body stays";
    // With the step above this makes 7 frames, 0.117 s, just past the tenth of a second.
    Step(6);
    EXPECT_FALSE(block->cube->activeSelf()) << "gone off 0.1 s after the rocket";
}

TEST_F(RocketTest, ABlastCutsEveryCubeOfTheLevelAndNoneWithoutAList) {
    LoadLevel(1, ::Hero::Voltclad);
    auto* lm = Manager::LevelManager::Instance.Get();
    // Two walls, 4 by 4 units each, in polygon units (a million to the world unit): one around the
    // blast, one far to the side.
    auto square = [](double x0, double y0) {
        const ClipperLib::cInt u = 1000000;
        const auto X = static_cast<ClipperLib::cInt>(x0 * u), Y = static_cast<ClipperLib::cInt>(y0 * u);
        return ClipperLib::Paths{{{X, Y}, {X + 4 * u, Y}, {X + 4 * u, Y + 4 * u}, {X, Y + 4 * u}}};
    };
    // The polygons are given directly, so no mesh or prefab is needed for a cube that can be cut.
    auto cube = [&](const char* name, double x0, double y0) {
        auto* c = GameObject::Create(name)->AddComponent<Clipper::DestructibleCube>();
        c->polygons = square(x0, y0);
        return c;
    };
    // This wall spans x from -2 to 2 and y from 38 to 42, which puts the blast at (0, 40) in its
    // centre and the whole circle inside it.
    Clipper::DestructibleCube* near = cube("Near", -2, 38);
    Clipper::DestructibleCube* far = cube("Far", 20, 38);
    const double whole = ClipperLib::Area(square(0, 0)[0]);

    // Without a list no cube is asked.
    Weapons::Rocket* first = RocketAt(Vector3(0, 40, 0));
    first->Explode();
    EXPECT_DOUBLE_EQ(ClipperLib::Area(near->polygons[0]), whole);

    // The list is optional: emplace makes it present but empty, and only then can cubes be added.
    // Until here it was absent, which is what the first blast tested.
    lm->destructibleCubes.emplace();
    lm->destructibleCubes->emplace_back(near);
    lm->destructibleCubes->emplace_back(far);
    Weapons::Rocket* second = RocketAt(Vector3(0, 40, 0));
    auto* clipper = second->GetComponent<Clipper::CircleClipper>();
    ASSERT_TRUE(clipper);
    EXPECT_FLOAT_EQ(clipper->radius, Weapons::Rocket::kClipRadius);
    second->Explode();
    // The near wall now has a hole of about pi * 1.25^2 square units; the far one is untouched.
    double left = 0;
    // Clipper's area is signed, and a hole is wound against its outline and counts as negative.
    // The plain sum is therefore the wall that remains.
    for (const auto& path : near->polygons) left += ClipperLib::Area(path);
    // Areas are in square polygon units, a million squared or 1e12 to the square world unit.
    const double hole = (whole - left) / 1e12;
    // The full circle would be 4.909. The cut is a polygon drawn for that circle and may take a
    // little less, so the lower bound is loose and the upper one tight.
    EXPECT_GT(hole, 4.5);
    EXPECT_LT(hole, 3.1416 * 1.25 * 1.25 + 0.01);
    ASSERT_EQ(far->polygons.size(), 1u);
    EXPECT_DOUBLE_EQ(ClipperLib::Area(far->polygons[0]), whole);
}

}  // namespace
