// The blocks stepped frame by frame: explosive chains, breaking, chains that drop their weight, moving
// and spinning blocks that push bodies, and the game's block prefabs themselves.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "engine/async/Time.h"
#include "engine/base/Log.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "level/blocks/BreakableBlock.h"
#include "level/blocks/ChainLink.h"
#include "level/blocks/CollisionPlace.h"
#include "level/blocks/MovableBlock.h"
#include "level/blocks/RotatableBlock.h"
#include "level/blocks/TNTBlock.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/weapons/Hookdisc.h"

using namespace engine;
using testing_support::Step;

namespace {

// Adds one helper to the weapons fixture. Ball gives a loose sphere body held by the kPlane
// constraints, and the caller picks radius and tag, because the blocks treat bodies differently by
// tag.
struct BlocksTest : weapons_testing::WeaponsTest {
    static Rigidbody* Ball(Vector3 pos, float radius = 0.25f, const std::string& tag = "Untagged") {
        GameObject* g = GameObject::Create("Ball");
        g->tag = tag;
        g->transform->SetPosition(pos);
        g->AddComponent<SphereCollider>()->radius = radius;
        auto* rb = g->AddComponent<Rigidbody>();
        // With gravity off, a ball at rest stays at rest, so whatever speed or shift a test
        // measures later comes from the blast or the block that touched it.
        rb->useGravity = false;
        rb->constraints = weapons_testing::kPlane;
        return rb;
    }
};

// Explode is called by hand on the first block only. The blocks stand 4 apart and a blast reaches
// 4 but not 8, so the third can go off only by way of the second, 0.2 seconds later each time.
TEST_F(BlocksTest, ExplosiveBlocksSetEachOtherOffAt0And02And04Seconds) {
    std::vector<Blocks::TNTBlock*> blocks;
    for (float x : {0.0f, 4.0f, 8.0f}) {
        GameObject* g = Spawn("Prefabs/Blocks/TNTBlock", Vector3(x, 0, 0));
        ASSERT_TRUE(g);
        blocks.push_back(g->GetComponent<Blocks::TNTBlock>());
    }
    auto* farEnemy = Figure("FarEnemy", "Enemy", Vector3(10, 0, 0));  // within reach of the last block only
    auto* deadEnemy = Figure("DeadEnemy", "Enemy", Vector3(-2, 0, 0));
    // Marked dead before the blast so that two results can be told apart: a dead figure still
    // makes Explode return true and gets killedByBomb, but does not raise enemyDieCount.
    deadEnemy->isDead = true;
    Rigidbody* crate = Ball(Vector3(-3, 0.3f, 0));
    Rigidbody* disc = Ball(Vector3(0, 2, 0), 0.2f, "Hookdisc");
    Step();

    const double t0 = Time::time();
    EXPECT_TRUE(blocks[0]->Explode()) << "it caught a figure, even one already dead";
    EXPECT_EQ(game->enemyDieCount, 0u) << "the dead one is not reported again";
    EXPECT_TRUE(deadEnemy->killedByBomb);
    EXPECT_TRUE(blocks[1]->explode) << "its neighbour is set off at once";
    EXPECT_FALSE(blocks[2]->explode) << "the far block is out of reach";

    // A value of -1 means not seen yet, and the tests for < 0 below keep just the first time. The
    // first block's blast is 0 by definition, since Explode ran at t0.
    double blastAt[3] = {0, -1, -1};
    double offAt[3] = {-1, -1, -1};
    // 120 frames are two seconds, enough for the last block: blast at about 0.4, switched off at
    // about 1.4.
    for (int f = 0; f < 120; ++f) {
        Step();
        for (int i = 0; i < 3; ++i) {
            // The blast hides the Cube child at once while the block's root object stays on for
            // another second, so the two moments are read from two different objects.
            const bool cubeOn = blocks[i]->transform->Find("Cube")->gameObject->activeSelf();
            if (!cubeOn && blastAt[i] < 0) blastAt[i] = Time::time() - t0;
            if (!blocks[i]->gameObject->activeSelf() && offAt[i] < 0) offAt[i] = Time::time() - t0;
        }
    }
    const double frame = testing_support::kDt;
    EXPECT_NEAR(blastAt[1], 0.2, frame + 1e-6);
    // The second delay starts from the frame in which the first one ended, so the rounding to
    // whole frames can add up and the tolerance is two frames instead of one.
    EXPECT_NEAR(blastAt[2], 0.4, 2 * frame + 1e-6);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(offAt[i], blastAt[i] + 1.0, 2 * frame + 1e-6) << "switched off a second after its blast";
        EXPECT_FALSE(blocks[i]->GetComponent<Collider>()->enabled());
    }
    EXPECT_TRUE(farEnemy->isDead);
    EXPECT_TRUE(farEnemy->killedByBomb);
    // The far enemy alone makes up this count; the dead one, caught by the first blast, still adds
    // nothing.
    EXPECT_EQ(game->enemyDieCount, 1u);
    EXPECT_LT(crate->velocity().x, -1.0f) << "pushed away from the first blast";
    // The disc sits 2 from the first block, nearer than the crate at about 3 which was thrown, so
    // distance cannot be what spares it; its tag can.
    EXPECT_NEAR(glm::length(disc->velocity()), 0, 1e-4f) << "the disc is never pushed";
}

// The metal block lies 3 below the charge and the crate 3 above. With equal mass and distance, the
// ratio of their speeds is the ratio of the forces.
TEST_F(BlocksTest, ABlastPushesMetalHarderThanOtherBodiesAndCatchingNoFigureReturnsFalse) {
    GameObject* tnt = Spawn("Prefabs/Blocks/TNTBlock", Vector3(0, 0, 0));
    GameObject* metal = Spawn("Prefabs/Blocks/MetalBlock", Vector3(0, -3, 0));
    GameObject* crate = StaticBox("Crate", "Untagged", {0, 3, 0}, {1, 1, 1});
    auto* crateBody = crate->AddComponent<Rigidbody>();
    crateBody->mass = 5;
    crateBody->constraints = weapons_testing::kPlane;
    // Gravity would speed up the body thrown down and slow the one thrown up, which would spoil
    // the ratio.
    for (Rigidbody* rb : {metal->GetComponent<Rigidbody>(), crateBody}) rb->useGravity = false;
    Step();
    EXPECT_FALSE(tnt->GetComponent<Blocks::TNTBlock>()->Explode());
    Step(2);
    // The metal block is thrown downward, so its y speed is negated to compare two positive
    // numbers.
    const float metalSpeed = -metal->GetComponent<Rigidbody>()->velocity().y;
    const float crateSpeed = crateBody->velocity().y;
    // Also keeps the division below away from a crate speed near zero.
    EXPECT_GT(crateSpeed, 0.5f);
    // Same mass, same distance: 10000 against 1000.
    EXPECT_NEAR(metalSpeed / crateSpeed, 10.0f, 1.0f);
}

TEST_F(BlocksTest, ABrokenBlockLetsTheNextDiscThroughAndGoesWhenItsParticlesHaveLived) {
    GameObject* block = Spawn("Prefabs/Blocks/SlowBreakableBlock", Vector3(3, 0, 0));
    ASSERT_TRUE(block);
    // The Ref turns false once the block is destroyed, which the last loop waits for. The plain
    // pointer would dangle by then and must not be used after that point.
    Ref<GameObject> blockRef = block;
    GameObject* pool = GameObject::Create("Pool");
    std::vector<Weapons::Hookdisc*> discs;
    for (int i = 0; i < 2; ++i) {
        GameObject* g = Spawn("Prefabs/Weapons/Hookdisc", Vector3(0, 0, 0), pool->transform);
        // The discs wait switched off, as they would in a pool; Shoot turns one on, and a disc
        // that is spent is off again.
        g->SetActive(false);
        discs.push_back(g->GetComponent<Weapons::Hookdisc>());
        discs.back()->id = i;
    }
    Step();
    discs[0]->Shoot(Vector2(0, 0), Vector2(1, 0));
    double brokenAt = -1;
    for (int f = 0; f < 20 && brokenAt < 0; ++f) {
        Step();
        if (block->GetComponent<Blocks::BreakableBlock>()->broken()) brokenAt = Time::time();
    }
    ASSERT_GE(brokenAt, 0);
    EXPECT_FALSE(discs[0]->gameObject->activeSelf());
    EXPECT_EQ(game->missingShootCount, 1u);
    // The broken block keeps its object alive and switches off just its collider and renderer, so
    // discs pass while its particles still play.
    EXPECT_FALSE(block->GetComponent<BoxCollider>()->enabled());
    EXPECT_FALSE(block->GetComponent<Renderer>()->enabled());

    // These 30 frames and the 10 of flight come to about 0.67 seconds, less than the 1.5 the block
    // still lives, so the second disc really flies through a broken block and not through an empty
    // place.
    Step(30);
    discs[1]->Shoot(Vector2(0, 0), Vector2(1, 0));
    Step(10);
    EXPECT_TRUE(discs[1]->gameObject->activeSelf());
    EXPECT_GT(discs[1]->transform->position().x, 5.0f) << "it passed where the block stood";
    EXPECT_EQ(game->missingShootCount, 1u);

    double goneAt = -1;
    for (int f = 0; f < 120 && goneAt < 0; ++f) {
        Step();
        if (!blockRef) goneAt = Time::time();
    }
    EXPECT_NEAR(goneAt - brokenAt, 1.5, 2 * testing_support::kDt);
}

TEST_F(BlocksTest, BreakingAChainLinkDropsTheWeight) {
    GameObject* chain = Spawn("Prefabs/Blocks/Chain", Vector3(0, 3, 0));
    ASSERT_TRUE(chain);
    Transform* weight = chain->transform->Find("Weight");
    ASSERT_TRUE(weight);
    // The chain holds it: however it swings, it never drops far below where it was authored.
    float hanging = weight->position().y;
    // Keeps the lowest point of two seconds of swinging. The fall is measured against that minimum
    // later, so a low swing cannot pass for a drop.
    for (int f = 0; f < 120; ++f) {
        Step();
        hanging = std::min(hanging, weight->position().y);
    }
    // The bound works out to y = -0.2 for a chain spawned at height 3.
    EXPECT_GT(hanging, 3 - 2.6f - 0.6f);
    // Calls the link directly, so this test depends on the joints alone and not on a disc finding
    // its target.
    chain->transform->Find("Link2")->GetComponent<Blocks::ChainLink>()->BreakLink();
    EXPECT_FALSE(chain->transform->Find("Link2")->gameObject->activeSelf());
    Step(60);
    EXPECT_LT(weight->position().y, hanging - 2.0f) << "a second of falling";
}

// A disc in flight that strikes a link: the link goes off, the joints that tied it to its neighbours
// stop acting (the one below it too, though that joint's own object stays on), and whatever hung below
// falls, whichever link is struck.
TEST_F(BlocksTest, ADiscThatStrikesAnyLinkFreesWhatHangsBelowIt) {
    GameObject* pool = GameObject::Create("Pool");
    // Listed from top to bottom. The test leans on this order: parts[struck + 1] is what hangs
    // from the struck link, and the later entries hang below that.
    const char* parts[] = {"Link1", "Link2", "Link3", "Link4", "Weight"};
    for (int struck = 0; struck < 4; ++struck) {
        SCOPED_TRACE(parts[struck]);
        GameObject* chain = Spawn("Prefabs/Blocks/Chain", Vector3(0, 3, 0));
        ASSERT_TRUE(chain);
        // Half a second of swinging comes first, so the link's height is read from the moving
        // chain just before the shot is aimed at it.
        Step(30);
        Transform* link = chain->transform->Find(parts[struck]);
        Transform* below = chain->transform->Find(parts[struck + 1]);
        Transform* weight = chain->transform->Find("Weight");
        const float hanging = weight->position().y;
        GameObject* g = Spawn("Prefabs/Weapons/Hookdisc", Vector3(0, 0, 0), pool->transform);
        ASSERT_TRUE(g);
        g->SetActive(false);
        g->GetComponent<Weapons::Hookdisc>()->Shoot(Vector2(-4, link->position().y), Vector2(1, 0));
        Step(6);  // about four units of flight
        EXPECT_FALSE(link->gameObject->activeSelf());
        EXPECT_FALSE(g->activeSelf()) << "the disc is spent on the link";
        EXPECT_TRUE(below->gameObject->activeSelf());
        // The joint sits on the lower of the two parts it ties, so striking Link2 is seen on
        // Link3's joint.
        EXPECT_FALSE(below->GetComponent<Joint>()->acting()) << "still tied to the link that went off";
        // The joints further down keep acting, so the rest falls in one piece. For Link1 this
        // checks Link3, Link4 and Weight; for Link4 the loop is empty, as the weight hangs
        // directly from it.
        for (int k = struck + 2; k < 5; ++k) EXPECT_TRUE(chain->transform->Find(parts[k])->GetComponent<Joint>()->acting());
        Step(54);
        EXPECT_LT(weight->position().y, hanging - 2.0f);
        // The next round spawns its chain in the same place, so the old chain and disc are
        // destroyed and a frame is stepped to let them go first.
        Destroy(chain);
        Destroy(g);
        Step();
    }
}

TEST_F(BlocksTest, AMovableBlockLoopsItsWaypointsPausingAFrameAtEach) {
    GameObject* block = GameObject::Create("Block");
    auto* mover = block->AddComponent<Blocks::MovableBlock>();
    // The legs are 1, 1 and about 1.41 long, or 10, 10 and 15 frames at 0.1 a frame. With a paused
    // frame at each point a loop takes about 38 frames, so 150 frames hold well over the five
    // visits checked.
    const Vector3 points[] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    for (const Vector3& p : points) {
        GameObject* wp = GameObject::Create("Waypoint");
        wp->transform->SetPosition(p);
        mover->positions.emplace_back(wp->transform);
    }
    mover->speed = 6;  // 0.1 units a frame
    std::vector<int> visited;
    int pausedFrames = 0;
    Vector3 last = block->transform->position();
    for (int f = 0; f < 150; ++f) {
        const int before = mover->nextPosIndex();
        Step();
        if (mover->nextPosIndex() != before) {
            visited.push_back(before);
            // The index changed during this Step, so comparing with the position at the end of the
            // previous frame shows whether the block also moved in it.
            if (glm::distance(block->transform->position(), last) < 1e-6f) ++pausedFrames;
        }
        last = block->transform->position();
    }
    ASSERT_GE(visited.size(), 5u);
    EXPECT_EQ(std::vector<int>(visited.begin(), visited.begin() + 5), (std::vector<int>{0, 1, 2, 0, 1}));
    EXPECT_EQ(pausedFrames, static_cast<int>(visited.size())) << "no move in a frame that picks the next waypoint";

    // One waypoint: it goes there and stays.
    GameObject* lone = GameObject::Create("Lone");
    auto* single = lone->AddComponent<Blocks::MovableBlock>();
    GameObject* wp = GameObject::Create("Waypoint");
    wp->transform->SetPosition(Vector3(0.5f, 0, 0));
    single->positions.emplace_back(wp->transform);
    Step(90);
    // With one waypoint the next index is the same point again. The tight tolerance shows that the
    // block lands on it and does not overshoot and swing back.
    EXPECT_NEAR(glm::distance(lone->transform->position(), Vector3(0.5f, 0, 0)), 0, 1e-6f);
}

TEST_F(BlocksTest, MovingAndSpinningBlocksPushDynamicBodies) {
    GameObject* moving = Spawn("Prefabs/Blocks/MovableBlock", Vector3(0, 0, 0));
    ASSERT_TRUE(moving);
    Transform* slab = moving->transform->Find("Block");
    // The ball's left edge is at 1.25, a gap of 0.25. The slab covers about 1.5 in the 60 frames,
    // so it must meet the ball and carry it well past the 1.8 checked.
    Rigidbody* pushed = Ball(Vector3(1.5f, 0, 0));  // just right of the slab's face at x 1
    GameObject* spinning = Spawn("Prefabs/Blocks/RotatableBlock", Vector3(0, 6, 0));
    ASSERT_TRUE(spinning);
    // Seen from the spinner's centre at (0, 6) the ball lies 1.2 right and 0.6 up, about 26.6
    // degrees round from +x, so a turn of 30 degrees sweeps over it.
    Rigidbody* swept = Ball(Vector3(1.2f, 6.6f, 0), 0.2f);
    Step(60);
    EXPECT_GT(slab->position().x, 1.2f) << "1.5 units a second toward the second waypoint";
    EXPECT_GT(pushed->transform->position().x, 1.5f + 0.3f) << "the slab pushed the ball ahead of it";
    EXPECT_GT(glm::distance(swept->transform->position(), Vector3(1.2f, 6.6f, 0)), 0.2f) << "the bar swept the ball";
    // The tolerance is a little more than one frame's turn of 0.5 degrees.
    EXPECT_NEAR(spinning->transform->localEulerAngles().z, 30.0f, 0.6f) << "30 degrees a second about its own z";
}

TEST_F(BlocksTest, ACollisionPlaceThudsOnlyForFiguresAndOnlyOnce) {
    GameObject* place = StaticBox("Place", "Ground", {0, 0, 0}, {3, 0.4f, 2});
    auto* thud = place->AddComponent<Blocks::CollisionPlace>();
    // Builds the contact by hand and calls the handler directly, so no physics step decides
    // whether a touch happens.
    auto contact = [&](const std::string& tag) {
        GameObject* g = GameObject::Create("Lander");
        g->tag = tag;
        Collision c;
        c.gameObject = g;
        c.transform = g->transform;
        thud->OnCollisionEnter(c);
    };
    // The tag that must stay silent goes first: once the flag is set by a body part, a false
    // reading could no longer be had.
    contact("MetalBlock");
    EXPECT_FALSE(thud->isPlayedSfx());
    contact("BodyPart");
    EXPECT_TRUE(thud->isPlayedSfx());
}

// Every collider a disc can meet in the game's block prefabs carries a tag the disc acts on, so that no
// disc flies for ever.
TEST_F(BlocksTest, TheGamesBlockPrefabsLoadAndEveryColliderCarriesADiscTag) {
    const std::set<std::string> discTags = {"Ground", "MetalBlock", "TNTBlock", "ImpalingBlock", "BreakableBlock",
                                            "ChainLink", "RestrictedArea", "Enemy", "Civilian", "Player", "BodyPart"};
    const char* prefabs[] = {"Ground", "Wall", "LandingPlace", "ImpalingBlock", "MetalBlock", "BreakableBlock", "TNTBlock",
                             "Chain", "MovableBlock", "RotatableBlock", "RestrictedArea", "KillZones"};
    // Starts before the first spawn, so errors logged while a prefab loads count in the check at
    // the end.
    LogCapture log;
    for (const char* name : prefabs) {
        SCOPED_TRACE(name);
        GameObject* g = Spawn(std::string("Prefabs/Blocks/") + name, Vector3(0, 0, 0));
        ASSERT_TRUE(g);
        // The argument asks for inactive children too, since a collider that is off now may be
        // switched on during play.
        std::vector<Collider*> colliders = g->GetComponentsInChildren<Collider>(true);
        // Without this a prefab that lost its colliders would pass, as the loop over them would
        // check nothing.
        EXPECT_FALSE(colliders.empty());
        for (Collider* c : colliders) EXPECT_TRUE(discTags.count(c->gameObject->tag)) << c->gameObject->PathName();
    }
    for (const char* name : {"Prefabs/Effects/Blood", "Prefabs/Effects/DeadEffect", "Prefabs/Effects/Dust",
                             "Prefabs/Effects/ElectricFlash", "Prefabs/Aim/AimPoint", "Prefabs/Aim/AimArrow"}) {
        SCOPED_TRACE(name);
        GameObject* g = Spawn(name, Vector3(0, 0, 0));
        ASSERT_TRUE(g);
        EXPECT_TRUE(g->GetComponentsInChildren<Collider>(true).empty()) << "effects and aim marks touch nothing";
    }
    // A few frames let the components run, so errors from their updates are caught as well as
    // those from loading.
    Step(5);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace

