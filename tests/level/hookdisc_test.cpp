// The disc in flight: counted bounces, sticking, the contact rules by tag, kills and misses as the game
// manager counts them, and the effects it leaves.
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/base/Log.h"
#include "engine/physics/Collision.h"
#include "level/blocks/BreakableBlock.h"
#include "level/blocks/ChainLink.h"
#include "level/blocks/ImpalingBlock.h"
#include "level/blocks/TNTBlock.h"
#include "level/characters/BodyPart.h"
#include "level/LevelManager.h"
#include "level/GameManager.h"
#include "level/characters/Hostage.h"
#include "level/characters/Duskhand.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/weapons/Hookdisc.h"
#include "level/weapons/Laser.h"
#include "level/weapons/LoomSilk.h"

using namespace engine;
using testing_support::Step;

namespace {

// Fixture for the disc tests. The base fixture supplies the game manager, the figures and the
// levels; discs come from MakeDisc under the shared pool object. Tests either step the physics
// until a contact happens by itself or hand a made-up contact straight to OnCollisionEnter, which
// isolates the rule for one tag from the flight.
struct HookdiscTest : weapons_testing::WeaponsTest {
    // The pool's parent stands at the origin, as the aim controller does.
    GameObject* pool = nullptr;

    // The base SetUp has to come first, because the pool object is created in the scene it
    // prepares.
    void SetUp() override {
        WeaponsTest::SetUp();
        pool = GameObject::Create("Pool");
    }

    // Hands out a disc as it waits in the pool: inactive, at the origin, and not moving until
    // Shoot launches it. The id is what a victim later carries as killedByWeaponId, so tests that
    // check the killer pass a number other than 0, the value an unmarked figure has. Returns null
    // when the prefab cannot be spawned or has no Hookdisc.
    Weapons::Hookdisc* MakeDisc(int id = 0) {
        GameObject* g = Spawn("Prefabs/Weapons/Hookdisc", Vector3(0, 0, 0), pool->transform);
        if (!g) return nullptr;
        g->SetActive(false);
        auto* disc = g->GetComponent<Weapons::Hookdisc>();
        EXPECT_TRUE(disc);
        if (disc) disc->id = id;
        return disc;
    }
    // A wall that gives the disc its speed back.
    static GameObject* Wall(const std::string& tag, Vector3 pos, Vector3 size = {0.5f, 10, 2}) {
        GameObject* g = StaticBox("Wall", tag, pos, size);
        // Full bounciness without friction keeps the disc fast and on its line, so it goes on
        // crossing between two walls until the bounce limit ends it.
        g->GetComponent<BoxCollider>()->bounciness = 1;
        g->GetComponent<BoxCollider>()->friction = 0;
        return g;
    }
    // Fills in just the collider, object and transform, and leaves the rest of the Collision at
    // its defaults. Contact rules tested through it must therefore work from the other object
    // alone.
    static Collision ContactWith(GameObject* other) {
        Collision c;
        c.collider = other->GetComponent<Collider>();
        c.gameObject = other;
        c.transform = other->transform;
        return c;
    }
    // Steps until the disc is hidden or the frames run out; the frames stepped.
    static int StepUntilHidden(Weapons::Hookdisc* disc, int maxFrames) {
        // Counting starts at 1, so a disc that was hidden before the call still costs a frame;
        // callers who need 0 for that case check activeSelf first. Running out returns maxFrames +
        // 1, which fails an upper bound of maxFrames or less. The disc must be hidden and not
        // destroyed, since it is read after each step.
        for (int i = 1; i <= maxFrames; ++i) {
            Step();
            if (!disc->gameObject->activeSelf()) return i;
        }
        return maxFrames + 1;
    }
};

TEST_F(HookdiscTest, TheEleventhCountedContactSpendsTheDiscWithOneMiss) {
    // The second pass swaps the right wall for metal, so contacts alternate between the two tags.
    // Reaching the same total of 11 shows that both count towards one limit.
    for (const char* farWall : {"Ground", "MetalBlock"}) {
        SCOPED_TRACE(farWall);
        // The game manager lives through both passes, so its counter must go back to 0 or the
        // second pass would start with the miss of the first.
        game->missingShootCount = 0;
        GameObject* left = Wall("Ground", {-3, 0, 0});
        GameObject* right = Wall(farWall, {3, 0, 0});
        Weapons::Hookdisc* disc = MakeDisc();
        ASSERT_TRUE(disc);
        disc->Shoot(Vector2(0, 0), Vector2(1, 0));
        EXPECT_TRUE(disc->isUsed);
        // At 60 frames a second this speed is one unit a frame. The wall faces stand 5.5 units
        // apart (x = -2.75 to 2.75), so a crossing takes about five frames and eleven contacts fit
        // easily into the 600 frames allowed below.
        EXPECT_NEAR(glm::length(disc->GetComponent<Rigidbody>()->velocity()), 60.0f, 0.5f);

        bool checkedTen = false;
        for (int frame = 0; frame < 600 && disc->gameObject->activeSelf(); ++frame) {
            Step();
            // The count stays at 10 for the several frames of one crossing, and the flag limits
            // the check to the first of them. It also proves, after the loop, that the count
            // really passed through 10.
            if (disc->bouncingCount() == 10 && !checkedTen) {
                checkedTen = true;
                EXPECT_TRUE(disc->gameObject->activeSelf()) << "ten counted contacts leave it flying";
                EXPECT_EQ(game->missingShootCount, 0u);
            }
        }
        EXPECT_TRUE(checkedTen);
        EXPECT_FALSE(disc->gameObject->activeSelf());
        EXPECT_EQ(disc->bouncingCount(), 11);
        EXPECT_EQ(game->missingShootCount, 1u);
        // Half a second more would expose a second miss reported after the disc is already hidden.
        Step(30);
        EXPECT_EQ(game->missingShootCount, 1u) << "spent once";
        Destroy(left);
        Destroy(right);
        Destroy(disc->gameObject);
        Step();
    }
}

TEST_F(HookdiscTest, ADiscSticksIntoAnImpalingBlockAndStaysThere) {
    GameObject* block = Spawn("Prefabs/Blocks/ImpalingBlock", Vector3(4, 0, 0));
    ASSERT_TRUE(block);
    Weapons::Hookdisc* disc = MakeDisc();
    disc->Shoot(Vector2(0, 0), Vector2(1, 0));
    // Twenty frames at one unit a frame are ample for the four units to the block, and leave time
    // for a disc that failed to stick to bounce away or disappear.
    Step(20);
    ASSERT_TRUE(disc->gameObject->activeSelf()) << "a stuck disc stays visible";
    // Sticking makes the disc a child of the block, with its collider off and its body kinematic,
    // so neither further contacts nor gravity can move it. The shot counts as a miss although the
    // disc stays in view.
    EXPECT_EQ(disc->transform->parent(), block->transform);
    EXPECT_FALSE(disc->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(disc->GetComponent<Rigidbody>()->isKinematic);
    EXPECT_EQ(game->missingShootCount, 1u);
    const Vector3 stuckAt = disc->transform->position();
    // The disc's centre rests 0.75 short of the block's centre, at x = 3.25. The tolerance of 0.05
    // is tight against the one unit flown per frame, so stopping the disc merely somewhere in the
    // contact frame would not pass.
    EXPECT_NEAR(stuckAt.x, 4 - 0.75f, 0.05f) << "on the face it struck";
    Step(30);
    EXPECT_NEAR(glm::distance(disc->transform->position(), stuckAt), 0, 1e-4f);
    EXPECT_EQ(game->missingShootCount, 1u);
}

TEST_F(HookdiscTest, ContactRulesByTag) {
    // One contact and its expected result. The flag withComponent decides whether the block's
    // component is added beside the tag, which separates rules that work from the tag alone from
    // those that need the component.
    struct Case {
        const char* name;
        const char* tag;
        bool withComponent;
        bool hidden;
        unsigned misses;
        int warnings;
    };
    // A breakable tag spends the disc even without its block, while chain, enemy, limb and
    // impaling tags without their component leave the disc flying and log one warning. An untagged
    // collider is passed over silently, so the warning marks a broken setup and not just an
    // unknown object.
    const Case cases[] = {
        {"restricted area", "RestrictedArea", false, true, 1, 0},
        {"chain link", "ChainLink", true, true, 1, 0},
        {"breakable block", "BreakableBlock", true, true, 1, 0},
        {"breakable-tagged collider without its block", "BreakableBlock", false, true, 1, 0},
        {"chain-tagged collider without a link", "ChainLink", false, false, 0, 1},
        {"enemy-tagged collider without a figure", "Enemy", false, false, 0, 1},
        {"limb-tagged collider without a limb", "BodyPart", false, false, 0, 1},
        {"impaling-tagged collider without its marker", "ImpalingBlock", false, false, 0, 1},
        {"an untagged collider", "Untagged", false, false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->missingShootCount = 0;
        // The box stands 20 units above the line of flight and no frame is stepped before the
        // direct call, so the contact passed in is the only one the disc gets.
        GameObject* other = StaticBox("Other", c.tag, {0, 20, 0}, {1, 1, 1});
        Blocks::ChainLink* link = nullptr;
        Blocks::BreakableBlock* breakable = nullptr;
        if (c.withComponent && std::string(c.tag) == "ChainLink") link = other->AddComponent<Blocks::ChainLink>();
        if (c.withComponent && std::string(c.tag) == "BreakableBlock") breakable = other->AddComponent<Blocks::BreakableBlock>();
        Weapons::Hookdisc* disc = MakeDisc();
        disc->Shoot(Vector2(0, 0), Vector2(1, 0));
        // Capturing starts after the launch, so the warnings counted below come from the contact
        // itself.
        LogCapture log;
        disc->OnCollisionEnter(ContactWith(other));
        EXPECT_EQ(!disc->gameObject->activeSelf(), c.hidden);
        EXPECT_EQ(game->missingShootCount, c.misses);
        EXPECT_EQ(log.Count(LogLevel::Warning, "contact skipped"), c.warnings);
        if (link) {
            EXPECT_FALSE(other->activeSelf()) << "the link breaks";
        }
        if (breakable) {
            EXPECT_TRUE(breakable->broken());
        }
        Destroy(other);
        Destroy(disc->gameObject);
        Step();
    }
}

TEST_F(HookdiscTest, AnExplosiveBlockBeyondTheLimitSpendsTheDiscAndStillExplodes) {
    GameObject* tnt = Spawn("Prefabs/Blocks/TNTBlock", Vector3(0, 20, 0));
    ASSERT_TRUE(tnt);
    Weapons::Hookdisc* disc = MakeDisc();
    // A contact spends the disc when the count goes above this limit. With 1, the first block
    // brings the count to 1 and the disc flies on; the second brings it to 2 and the disc is
    // spent.
    disc->maxBouncingCount = 1;
    disc->Shoot(Vector2(0, 0), Vector2(1, 0));
    auto* block = tnt->GetComponent<Blocks::TNTBlock>();

    disc->OnCollisionEnter(ContactWith(tnt));
    EXPECT_TRUE(disc->gameObject->activeSelf()) << "the first counts as a bounce";
    EXPECT_TRUE(block->explode);
    EXPECT_EQ(game->missingShootCount, 0u);

    // A fresh block is needed for the second contact, as the explode flag of the first is already
    // set and would prove nothing.
    GameObject* tnt2 = Spawn("Prefabs/Blocks/TNTBlock", Vector3(20, 20, 0));
    disc->OnCollisionEnter(ContactWith(tnt2));
    EXPECT_FALSE(disc->gameObject->activeSelf());
    EXPECT_EQ(game->missingShootCount, 1u);
    EXPECT_TRUE(tnt2->GetComponent<Blocks::TNTBlock>()->explode);
    // No frame passes between the contact and this check, so the block's cube must vanish within
    // the call itself, even though the same contact spends the disc.
    EXPECT_FALSE(tnt2->transform->Find("Cube")->gameObject->activeSelf());
}

// A figure already dead when the disc strikes its body is neither killed nor reported again, and the
// shot still counts as a miss, so that a last shot spent this way leads to an outcome check.
TEST_F(HookdiscTest, StrikingFiguresAliveOrDeadAccountsForTheShotOnce) {
    struct Case {
        const char* name;
        bool alreadyDead;
        bool onlyEnemy;
        int hiddenWithin;  // frames after the contact
        unsigned misses, deaths;
    };
    // With a sole enemy the disc is expected to be gone in the contact frame, with two it flies on
    // briefly. Whether the enemy was alive decides only between a miss and a death: each row has
    // exactly one of the two.
    const Case cases[] = {
        {"a dead enemy, the level's only one", true, true, 0, 1, 0},
        {"a dead enemy among two", true, false, 4, 1, 0},
        {"a living enemy, the level's only one", false, true, 0, 0, 1},
        {"a living enemy among two", false, false, 4, 0, 1},
    };
    Level* level = LoadLevel(3);
    auto* lm = Manager::LevelManager::Instance.Get();
    ASSERT_TRUE(level && lm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->missingShootCount = game->enemyDieCount = 0;
        auto* enemy = Figure("Enemy", "Enemy", Vector3(4, 0, 0));
        // This figure exists in each case, away from the line of flight, but counts as an enemy of
        // the level only when it is put on the list below.
        auto* other = Figure("Other", "Enemy", Vector3(-4, 6, 0));
        lm->currentEnemies = {enemy};
        if (!c.onlyEnemy) lm->currentEnemies.push_back(other);
        if (c.alreadyDead) {
            // The death is set through the flags and not by a kill, so the ragdoll is still off
            // and enemyDieCount still 0 when the disc arrives.
            enemy->isDead = true;
            enemy->killedByBomb = true;
        }
        Weapons::Hookdisc* disc = MakeDisc(2);
        Step();
        disc->Shoot(Vector2(0, 0), Vector2(1, 0));
        int contactFrame = -1;
        for (int f = 0; f < 20 && contactFrame < 0; ++f) {
            Step();
            // The ragdoll switches on when the disc strikes, for a living and a dead figure alike,
            // which makes it a usable sign of contact where isDead would already be true.
            if (enemy->RagDollOn) contactFrame = f;
        }
        ASSERT_GE(contactFrame, 0) << "the disc reached the figure";
        // A disc hidden in the contact frame itself counts as 0 here, because StepUntilHidden
        // would report at least 1.
        const int more = disc->gameObject->activeSelf() ? StepUntilHidden(disc, 10) : 0;
        EXPECT_LE(more, c.hiddenWithin);
        if (c.hiddenWithin > 0) {
            // At 60 frames a second 50 ms are three frames. The bounds of 2 and 4 allow one frame
            // either way for where the wait begins and ends.
            EXPECT_GE(more, 2) << "it flies on for 50 ms";
        }
        EXPECT_EQ(game->missingShootCount, c.misses);
        EXPECT_EQ(game->enemyDieCount, c.deaths);
        EXPECT_TRUE(enemy->isDead);
        if (!c.alreadyDead) {
            EXPECT_EQ(enemy->killedByWeaponId, 2);
        }
        // Ten frames reach well past the delayed hiding, so a miss added at that later moment
        // would show.
        Step(10);
        EXPECT_EQ(game->missingShootCount, c.misses) << "accounted once";
        Destroy(enemy->gameObject);
        Destroy(other->gameObject);
        Destroy(disc->gameObject);
        Step();
    }
}

// A hostage ("Civilian") or the hero ("Player") struck by the disc dies by it and the level is lost at
// once, and the disc flies on the way it struck (it does not ricochet off a figure back at the thrower).
TEST_F(HookdiscTest, StrikingAHostageOrTheHeroKillsItAndLosesTheLevel) {
    struct Case {
        const char* name;
        const char* tag;
        const char* line;
    };
    const Case cases[] = {{"a hostage", "Civilian", "OnKillHostage"}, {"the hero", "Player", "OnKillHero"}};
    Level* level = LoadLevel(3);
    auto* lm = Manager::LevelManager::Instance.Get();
    ASSERT_TRUE(level && lm);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LogCapture log;
        game->finishLevel = false;  // each case is a fresh attempt
        // The two figure types differ, but the checks need only what the base class has, so one
        // pointer serves both.
        Characters::Character* figure = nullptr;
        if (std::string(c.tag) == "Civilian") figure = Figure<Characters::Hostage>("Figure", c.tag, Vector3(4, 0, 0));
        else figure = Figure<Characters::Duskhand>("Figure", c.tag, Vector3(4, 0, 0));
        // The listed enemy is alive and out of the disc's path, so a count of 0 deaths below shows
        // that the strike was not booked as an enemy kill.
        auto* enemy = Figure("Enemy", "Enemy", Vector3(-4, 6, 0));
        lm->currentEnemies = {enemy};
        Weapons::Hookdisc* disc = MakeDisc(5);
        Step();
        disc->Shoot(Vector2(0, 0), Vector2(1, 0));
        bool struck = false;
        for (int f = 0; f < 20 && !struck; ++f) {
            Step();
            struck = figure->isDead;
        }
        ASSERT_TRUE(struck) << "the disc reached the figure";
        EXPECT_EQ(figure->killedByWeaponId, 5);
        EXPECT_TRUE(game->finishLevel) << "the level is lost at once";
        int lines = 0;
        int losses = 0;
        for (const auto& l : log.lines()) {
            // The whole text must match, and each match adds 1. Expecting exactly one of each line
            // catches a strike that is reported again by a later contact.
            lines += l.text == c.line;
            losses += l.text == "Lose";
        }
        EXPECT_EQ(lines, 1);
        EXPECT_EQ(losses, 1);
        EXPECT_EQ(game->enemyDieCount, 0);
        // The direction is checked only while the disc is still active. It was thrown along +x, so
        // a positive x speed means that it was not turned back.
        if (disc->gameObject->activeSelf()) {
            EXPECT_GT(disc->GetComponent<Rigidbody>()->velocity().x, 0.0f) << "the disc flies on the way it struck";
        }
        Step(5);
        EXPECT_FALSE(disc->gameObject->activeSelf()) << "spent 50 ms after the strike";
        Destroy(figure->gameObject);
        Destroy(enemy->gameObject);
        Destroy(disc->gameObject);
        Step();
    }
}

TEST_F(HookdiscTest, StrikingALimbKillsTheLivingAndCountsAMissOnTheDeadItDidNotKill) {
    // The killedBy fields describe how the figure died before the strike; misses and deaths are
    // what the strike must add.
    struct Case {
        const char* name;
        int discId;
        bool dead;
        int killedByWeaponId;
        bool killedByBomb;
        unsigned misses, deaths;
    };
    const Case cases[] = {
        {"a living figure", 1, false, 0, false, 0, 1},
        {"killed by a blast", 1, true, 0, true, 1, 0},
        {"killed by another disc", 1, true, 0, false, 1, 0},
        // The rifle leaves killedByWeaponId at 0: the pool's first disc killed nobody either.
        {"killed by the rifle, struck by disc 0", 0, true, 0, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->missingShootCount = game->enemyDieCount = 0;
        auto* figure = Figure("Enemy", "Enemy", Vector3(0, 20, 0));
        figure->isDead = c.dead;
        figure->killedByWeaponId = c.killedByWeaponId;
        figure->killedByBomb = c.killedByBomb;
        // Each dead figure not killed by a blast gets this mark. In the last row the disc's id and
        // killedByWeaponId are both 0, so comparing ids alone would credit the disc with the kill
        // and lose the miss; the mark tells the two apart.
        figure->killedByPowerItem = c.dead && !c.killedByBomb;
        GameObject* limb = StaticBox("Arm", "BodyPart", {0, 22, 0}, {0.2f, 0.5f, 0.2f});
        // The limb has no life of its own: this link leads the disc from the struck collider to
        // the figure that dies.
        limb->AddComponent<Characters::BodyPart>()->character = figure;
        Weapons::Hookdisc* disc = MakeDisc(c.discId);
        disc->Shoot(Vector2(0, 0), Vector2(1, 0));
        disc->OnCollisionEnter(ContactWith(limb));
        // Checked without stepping a frame: a limb strike hides the disc at once, unlike a body
        // strike with enemies left, where it flies on for 50 ms.
        EXPECT_FALSE(disc->gameObject->activeSelf());
        EXPECT_EQ(game->missingShootCount, c.misses);
        EXPECT_EQ(game->enemyDieCount, c.deaths);
        EXPECT_TRUE(figure->isDead);
        if (!c.dead) {
            EXPECT_EQ(figure->killedByWeaponId, c.discId);
        }
        Destroy(figure->gameObject);
        Destroy(limb);
        Destroy(disc->gameObject);
        Step();
    }
}

TEST_F(HookdiscTest, ALaserSpendsTheDiscWithOneMissAndHidesIt50msLater) {
    Weapons::Hookdisc* disc = MakeDisc();
    disc->Shoot(Vector2(0, 0), Vector2(0, 1));
    disc->DestroyByLaser();
    EXPECT_EQ(game->missingShootCount, 1u);
    // The collider goes off at once while the disc stays visible for the wait, so it cannot strike
    // anything in those last frames.
    EXPECT_FALSE(disc->GetComponent<Collider>()->enabled());
    EXPECT_TRUE(disc->gameObject->activeSelf());
    const int frames = StepUntilHidden(disc, 10);
    // 50 ms are three frames at 60 a second; a fourth is allowed for rounding at the frame
    // boundary.
    EXPECT_GE(frames, 3);
    EXPECT_LE(frames, 4);
    EXPECT_EQ(game->missingShootCount, 1u);
}

// Both weapon types must fail loudly with a logic_error from either call, so that a level set up
// with one of them by mistake does not quietly do nothing.
TEST_F(HookdiscTest, TheKindsNoHeroFiresRefuseToWork) {
    GameObject* g = GameObject::Create("Unused");
    auto* laser = g->AddComponent<Weapons::Laser>();
    auto* silk = g->AddComponent<Weapons::LoomSilk>();
    EXPECT_THROW(laser->Shoot({0, 0}, {1, 0}), std::logic_error);
    EXPECT_THROW(laser->DestroyByLaser(), std::logic_error);
    EXPECT_THROW(silk->Shoot({0, 0}, {1, 0}), std::logic_error);
    EXPECT_THROW(silk->DestroyByLaser(), std::logic_error);
}

// ---- the effects manager ----

struct VfxTest : weapons_testing::WeaponsTest {
    // Fixture with a hand-built effects manager holding the real effect templates. The final
    // assertion is fatal, so a template that fails to load stops the test before its body can use
    // a null one.
    Manager::VfxManager* vfx = nullptr;
    void SetUp() override {
        WeaponsTest::SetUp();
        GameObject* g = GameObject::Create("VfxManager");
        vfx = g->AddComponent<Manager::VfxManager>();
        vfx->bloodEffect = Resources::LoadTemplate("Prefabs/Effects/Blood");
        vfx->deadEffect = Resources::LoadTemplate("Prefabs/Effects/DeadEffect");
        vfx->smokeEffect = Resources::LoadTemplate("Prefabs/Effects/Dust");
        vfx->electricEffect = Resources::LoadTemplate("Prefabs/Effects/ElectricFlash");
        ASSERT_TRUE(vfx->bloodEffect && vfx->deadEffect && vfx->smokeEffect && vfx->electricEffect);
    }
};

TEST_F(VfxTest, BloodFollowsTheSwitchAndTheOtherEffectsAlwaysShow) {
    GameObject* figure = GameObject::Create("Figure");
    figure->transform->SetPosition(Vector3(1, 2, 0));
    for (bool blood : {true, false}) {
        SCOPED_TRACE(blood ? "blood on" : "blood off");
        GlobalVariable::GameData.BloodEffectEnable = blood;
        GameObject* b = vfx->AddBloodEffect(figure->transform, Vector3(1, 0, 0));
        // With the switch off the call returns null, so callers must be ready for no effect
        // object. The dead effect and the dust are asserted in both passes.
        EXPECT_EQ(b != nullptr, blood);
        if (b) {
            EXPECT_EQ(b->transform->parent(), figure->transform);
            EXPECT_NEAR(glm::distance(b->transform->forward(), Vector3(1, 0, 0)), 0, 1e-4f) << "looks along the hit";
        }
        GameObject* dead = vfx->AddDeadEffect(figure->transform);
        ASSERT_TRUE(dead);
        EXPECT_EQ(dead->transform->parent(), figure->transform);
        // The height is local to the figure: the template's own 1.1 plus 0.2 gives 1.3, whatever
        // the figure's own position at y = 2.
        EXPECT_NEAR(dead->transform->localPosition().y, 1.1f + 0.2f, 1e-5f) << "0.2 above the template's place";
        EXPECT_FLOAT_EQ(dead->transform->localScale().x, 0.05f);
        GameObject* dust = vfx->AddDustWhenBulletHitWallEffect(figure->transform, Vector3(3, 4, 0));
        ASSERT_TRUE(dust);
        // The dust is compared in world space: it belongs at the point of the hit, not at that
        // offset from the figure at (1, 2, 0).
        EXPECT_NEAR(glm::distance(dust->transform->position(), Vector3(3, 4, 0)), 0, 1e-5f);
        EXPECT_FLOAT_EQ(dust->transform->localScale().y, 0.2f);
    }
}

TEST_F(VfxTest, AnElectricFlashIsRemovedAfter1Point3Seconds) {
    GameObject* hostage = GameObject::Create("Hostage");
    // The returned task is let go and runs on by itself over the following frames. The flash is
    // already a child of the hostage when the call returns, before any frame is stepped.
    vfx->AddElectricEffect(hostage->transform).Forget();
    ASSERT_EQ(hostage->transform->childCount(), 1);
    // A Ref turns false once its object is destroyed, which the last check relies on; a plain
    // pointer could not be tested after the removal.
    Ref<GameObject> flash = hostage->transform->GetChild(0)->gameObject;
    EXPECT_NEAR(glm::distance(flash->transform->localPosition(), Vector3(0, 0.13f, 1)), 0, 1e-6f);
    Step(75);  // 1.25 s
    EXPECT_TRUE(flash);
    // The wait of 1.3 s ends at about frame 78. After 75 frames the flash must still be there, and
    // after 83, about 1.38 s, it must be gone.
    Step(8);
    EXPECT_FALSE(flash);

    // A hostage gone during the wait leaves nothing to remove and raises nothing.
    GameObject* other = GameObject::Create("Other");
    vfx->AddElectricEffect(other->transform).Forget();
    // Destroying the parent takes the flash with it while the task is still waiting. The 90 frames
    // below, 1.5 s, run past the end of that wait, so the task wakes with its object gone and must
    // finish without logging an error.
    Destroy(other);
    LogCapture log;
    Step(90);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
}

}  // namespace
