// The aim controller stepped frame by frame: the aim line and its dead zone, the projectile pool, and
// presses that land on the interface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/anim/AimIK.h"
#include "engine/base/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/RectTransform.h"
#include "level/AimController.h"
#include "core/GlobalVariable.h"
#include "level/characters/Duskhand.h"
#include "level/characters/Voltclad.h"
#include "level/weapons/Rocket.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/weapons/Hookdisc.h"

using namespace engine;
using testing_support::Step;

namespace {

// Drives an AimController with queued pointer events and set numbers of frames, then checks its
// line, aim points, events, pool and shot count. Setup builds a camera, the controller prefab and
// a hero with a hand, then steps so the hero is registered before the first press. Gestures take
// world points, turn them into screen points and queue the event before stepping, so that the
// frame can pick it up. Tests that fire load a level before generating the pool; the geometry
// tests do neither, so their releases throw nothing. The derived fixture swaps in a Voltclad and
// keeps the rest.
struct AimTest : weapons_testing::WeaponsTest {
    Camera* camera = nullptr;
    AimController* aim = nullptr;
    Characters::Duskhand* hero = nullptr;
    Vector3 hand{0, 0, 0};

    // The base fixture runs first, since the objects made here build on what it prepares. The
    // camera has its tag and place before the controller exists, and sits at z = -10, ten units
    // from the figures at z = 0.
    void SetUp() override {
        WeaponsTest::SetUp();
        RegisterUiComponents();
        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->SetPosition(Vector3(0, 0, -10));
        camera = cam->AddComponent<Camera>();
        // The game's own controller with its line, aim point and arrow.
        GameObject* controller = Spawn("Prefabs/Aim/AimController", Vector3(0, 0, 0));
        ASSERT_TRUE(controller);
        aim = controller->GetComponent<AimController>();
        ASSERT_TRUE(aim);
        aim->active = true;

        hero = Figure<Characters::Duskhand>("Hero", "Player", Vector3(-2, -3, 0));
        hero->gameObject->AddComponent<AimIK>();
        GameObject* handObject = GameObject::Create("Hand", hero->transform);
        handObject->transform->SetLocalPosition(Vector3(0.5f, 0.5f, 0));
        hero->handPosition = handObject->transform;
        // Read once, before the hero starts or turns. Tests use it as a fixed origin for placing
        // the pointer; the hand's current place has to come from handPosition.
        hand = handObject->transform->position();
        Step();  // the hero starts and registers itself
    }
    // The static Instance outlives a test, so it is cleared here to keep this hero from being
    // found by the next one.
    void TearDown() override {
        Characters::Duskhand::Instance = nullptr;
        WeaponsTest::TearDown();
    }

    Vector2 Screen(Vector2 world) const {
        const Vector3 s = camera->WorldToScreenPoint(Vector3(world.x, world.y, 0));
        return Vector2(s.x, s.y);
    }
    void Press(Vector2 world) {
        Input::QueuePointer(PointerPhase::Down, Screen(world));
        Step();
    }
    // A single Move is queued and the pointer then stays still, which gives the aim point time to
    // settle before it is measured.
    void Hold(Vector2 world, int frames) {
        Input::QueuePointer(PointerPhase::Move, Screen(world));
        Step(frames);
    }
    void Release(Vector2 world) {
        Input::QueuePointer(PointerPhase::Up, Screen(world));
        Step();
    }
    // Takes five frames: one for the press, three held, one for the release. The shot count can be
    // checked straight afterwards, but the weapon leaves later, so callers step again before
    // looking at isUsed.
    void Throw(Vector2 world) {
        Press(world);
        Hold(world, 3);
        Release(world);
    }
    LineRenderer* line() const { return aim->lineRenderer.Get(); }
    GameObject* aimPoint() const { return aim->aimPoint.Get(); }
};

// The first pointer is about 0.82 units from the hand, inside the dead zone; the other two are 5
// units away, one on each side, so the last also makes the hero turn.
TEST_F(AimTest, TheLineShowsOutsideTheDeadZoneAroundTheHandAndHidesInsideIt) {
    struct Case {
        const char* name;
        Vector2 offset;  // pointer from the hand
        bool lineShown;
        bool faceLeft;
    };
    const Case cases[] = {
        {"right next to the hand", {0.8f, 0.2f}, false, false},
        {"ahead and up", {4, 3}, true, false},
        {"behind the hero", {-4, 3}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int raised = 0;
        Vector3 raisedTo{0, 0, 0};
        // The callback keeps the latest end point and a count, so both how often the event is
        // raised and what it carries can be checked.
        const SubscriptionId sub = aim->OnAimEvent.Subscribe([&](Vector3, Vector3 to) {
            ++raised;
            raisedTo = to;
        });
        const Vector2 w(hand.x + c.offset.x, hand.y + c.offset.y);
        Press(w);
        Hold(w, 5);
        ASSERT_TRUE(aim->isHolding());
        EXPECT_TRUE(aimPoint()->activeSelf());
        const Vector3 from = aim->aimFrom();
        const Vector3 to = aim->aimTo();
        // The hand turns with the hero, so the line starts where the hand is now.
        const Vector3 handNow = hero->handPosition->position();
        EXPECT_NEAR(from.x, handNow.x, 1e-4f);
        EXPECT_NEAR(from.y, handNow.y, 1e-4f);
        EXPECT_FLOAT_EQ(from.z, -9);
        GameObject* clone = aim->aimPointClone();
        ASSERT_TRUE(clone);
        if (c.lineShown) {
            // Held still, the aim point settles 1/2.2 of a unit short of the pointer, toward the hand.
            const Vector3 pointer(w.x, w.y, -9);
            // The direction starts from the live hand, which has moved when the hero faces left.
            // With the pointer 5 units out, the aim point rests about 5 - 0.45 = 4.55 units from
            // the hand.
            const Vector3 pulled = pointer - Normalized(pointer - from) / 2.2f;
            EXPECT_NEAR(to.x, pulled.x, 1e-3f);
            EXPECT_NEAR(to.y, pulled.y, 1e-3f);
            ASSERT_EQ(line()->positionCount(), 2);
            const Vector3 e = Normalized(to - from);
            const Vector3 p = line()->GetPosition(0), q = line()->GetPosition(1);
            // The line leaves a gap of half a unit at the hand and runs 50 units past the aim
            // point.
            EXPECT_NEAR(glm::distance(p, from + 0.5f * e), 0, 1e-3f);
            EXPECT_NEAR(glm::distance(q, to + 50.0f * e), 0, 1e-3f);
            EXPECT_NEAR(aimPoint()->transform->localPosition().x, to.x, 1e-4f);
            EXPECT_NEAR(clone->transform->localPosition().y, to.y, 1e-4f);
            // The clone shares the aim point's x and y but lies at z = 0, the figures' depth,
            // while the line is worked out at z = -9.
            EXPECT_FLOAT_EQ(clone->transform->localPosition().z, 0);
            EXPECT_EQ(raised, 5 + 1) << "once for each held frame, the press frame included";
            // The event carries the far end of the line, not the aim point.
            EXPECT_NEAR(glm::distance(raisedTo, q), 0, 1e-3f);
        } else {
            EXPECT_EQ(line()->positionCount(), 0);
            // Holding inside the dead zone raises no event at all, though isHolding() is true.
            EXPECT_EQ(raised, 0);
            // Inside the dead zone the aim point sits on the pointer itself.
            EXPECT_NEAR(aimPoint()->transform->localPosition().x, w.x, 1e-4f);
            EXPECT_NEAR(clone->transform->localPosition().x, w.x, 1e-4f);
            EXPECT_FLOAT_EQ(aimPoint()->transform->localPosition().z, -9);
        }
        EXPECT_EQ(hero->flip, c.faceLeft);
        // The callback refers to locals of this pass through the loop, so it must be gone before
        // they are.
        aim->OnAimEvent.Unsubscribe(sub);
        Release(w);  // no level, so no pool: nothing is thrown
        EXPECT_FALSE(aim->isHolding());
        // Turns the hero back to the right, so each row starts from the same facing.
        hero->Flip(false);
    }
}

// The pool gets one disc per shot of the level, with ids in order from 0, and throws use them up
// in that order. Each starts inactive and is switched on when it leaves the hand.
TEST_F(AimTest, ReleaseThrowsTheNextUnfiredDiscAndCountsTheShot) {
    LoadLevel(3);
    aim->GenerateWeapons();
    const auto& pool = aim->weapons();
    ASSERT_EQ(pool.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(pool[i]);
        EXPECT_EQ(pool[i]->id, i);
        EXPECT_FALSE(pool[i]->isUsed);
        EXPECT_FALSE(pool[i]->gameObject->activeSelf());
        EXPECT_TRUE(dynamic_cast<Weapons::Hookdisc*>(pool[i].Get())) << "a Duskhand level pools discs";
    }

    // Up and to the right of the hand, which is why both velocity components must come out
    // positive.
    const Vector2 target(hand.x + 4, hand.y + 3);
    Throw(target);
    EXPECT_EQ(game->shootCount, 1u) << "counted on release";
    EXPECT_FALSE(aim->isHolding());
    EXPECT_EQ(line()->positionCount(), 0);
    EXPECT_FALSE(aimPoint()->activeSelf());
    Step(8);  // the disc leaves the hand 0.1 s after the release
    ASSERT_TRUE(pool[0]->isUsed);
    EXPECT_TRUE(pool[0]->gameObject->activeSelf());
    EXPECT_FALSE(pool[1]->isUsed);
    const Vector3 v = pool[0]->GetComponent<Rigidbody>()->velocity();
    EXPECT_NEAR(glm::length(v), 60.0f, 1.0f) << "0.3 x 200 on a body of mass 1";
    EXPECT_GT(v.x, 0);
    EXPECT_GT(v.y, 0);

    Step(20);  // the hero is ready again after 0.3 s
    Throw(target);
    Step(8);
    EXPECT_EQ(game->shootCount, 2u);
    // The second throw takes the disc with id 1 and leaves the third untouched.
    EXPECT_TRUE(pool[1]->isUsed);
    EXPECT_FALSE(pool[2]->isUsed);
}

// Adding zero changes nothing; adding 5 to 3 gives 8, with the new ids running on from the old
// ones.
TEST_F(AimTest, TheAddShotsRewardExtendsThePoolAndLeavingTheLevelDestroysIt) {
    LoadLevel(3);
    aim->GenerateWeapons();
    aim->AddWeapons(0);
    EXPECT_EQ(aim->weapons().size(), 3u);
    aim->AddWeapons(5);
    ASSERT_EQ(aim->weapons().size(), 8u);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(aim->weapons()[i]->id, i);
    // A press without a release brings the clone into being, so the pool is destroyed in the
    // middle of an aim and the clone has to go too.
    Press(Vector2(hand.x + 4, hand.y));
    ASSERT_TRUE(aim->aimPointClone());
    // Copies of the references are kept because the controller's own list is emptied. Each must
    // read as empty once its weapon is destroyed.
    std::vector<Ref<Weapons::Weapon>> kept = aim->weapons();
    Ref<GameObject> clone = aim->aimPointClone();

    aim->DestroyWeapons();
    Step();
    EXPECT_TRUE(aim->weapons().empty());
    EXPECT_FALSE(clone);
    for (auto& w : kept) EXPECT_FALSE(w);
}

TEST_F(AimTest, APressOnTheInterfaceStartsNoAim) {
    LoadLevel(3);
    aim->GenerateWeapons();
    GameObject* canvas = GameObject::Create("Canvas");
    canvas->AddComponent<RectTransform>();
    canvas->AddComponent<Canvas>();
    GameObject* button = GameObject::Create("Button", canvas->transform);
    auto* rt = button->AddComponent<RectTransform>();
    // Anchors at opposite corners with no extra size stretch the button over its whole parent, so
    // the target point falls on it.
    rt->anchorMin = Vector2(0, 0);
    rt->anchorMax = Vector2(1, 1);
    rt->sizeDelta = Vector2(0, 0);
    button->AddComponent<Image>();

    LogCapture log;
    const Vector2 target(hand.x + 4, hand.y + 3);
    Throw(target);
    Step(10);
    EXPECT_FALSE(aim->isHolding());
    EXPECT_FALSE(aimPoint()->activeSelf());
    EXPECT_EQ(game->shootCount, 0u);
    EXPECT_FALSE(aim->weapons()[0]->isUsed);
    EXPECT_FALSE(log.Contains("PrepareWeapon")) << "the hero never took the aiming pose";

    // Off the interface, the same gesture throws.
    button->SetActive(false);
    // Same target and same pool, with only the button switched off, so the earlier refusal came
    // from the interface.
    Throw(target);
    EXPECT_EQ(game->shootCount, 1u);
}

// Without a template the pool stays empty even though the level allows two shots. The release must
// then leave both the count and the hero's throwing state alone.
TEST_F(AimTest, AnEmptyPoolThrowsNothingAndCountsNothing) {
    LoadLevel(2);
    aim->hookdiscPrefab = nullptr;
    // Capture starts before the pool is generated, because the first warning is logged there.
    LogCapture log;
    aim->GenerateWeapons();
    EXPECT_TRUE(aim->weapons().empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "no projectile template"), 1);

    Throw(Vector2(hand.x + 4, hand.y + 3));
    Step(10);
    EXPECT_EQ(game->shootCount, 0u);
    EXPECT_FALSE(hero->isThrowing);
    // Exactly one warning for the whole gesture, not one for each held frame.
    EXPECT_EQ(log.Count(LogLevel::Warning, "no projectile left"), 1);
    EXPECT_FALSE(log.Contains("Throw"));
}

TEST_F(AimTest, AimingStopsOnceEveryShotIsFired) {
    LoadLevel(1);
    aim->GenerateWeapons();
    Throw(Vector2(hand.x + 4, hand.y + 3));
    // Gives the throw time to finish, so the press below is refused because the level's one shot
    // is spent.
    Step(20);
    ASSERT_EQ(game->shootCount, 1u);
    Press(Vector2(hand.x + 4, hand.y));
    EXPECT_FALSE(aim->isHolding());
    EXPECT_FALSE(aimPoint()->activeSelf());
}

}  // namespace

// ---------------------------------------------------------------- Voltclad's capped line

struct VoltcladAimTest : AimTest {
    Characters::Voltclad* volt = nullptr;
    Vector3 cannon{0, 0, 0};

    // The base setup leaves a Duskhand behind, so it is destroyed and its Instance cleared before
    // the Voltclad is made. The selected hero is changed first, and the closing step lets the new
    // figure start.
    void SetUp() override {
        AimTest::SetUp();
        Destroy(hero->gameObject);
        Characters::Duskhand::Instance = nullptr;
        GlobalVariable::GameData.SelectedHero = ::Hero::Voltclad;
        volt = Figure<Characters::Voltclad>("Volt", "Player", Vector3(-2, -3, 0));
        volt->gameObject->AddComponent<AimIK>();
        GameObject* handObject = GameObject::Create("Hand", volt->transform);
        handObject->transform->SetLocalPosition(Vector3(0.5f, 0.5f, 0));
        volt->handPosition = handObject->transform;
        cannon = handObject->transform->position();
        Step();
    }
    void TearDown() override {
        Characters::Voltclad::Instance = nullptr;
        AimTest::TearDown();
    }
    GameObject* arrow() const { return aim->aimArrow.Get(); }
};

// The pointers are 0.75, 2 and 10 units from the cannon's mouth: inside the dead zone, short of
// the cap and well past it.
TEST_F(VoltcladAimTest, TheLineIsCappedAtThreeUnitsAndItsLengthGivesTheForce) {
    struct Case {
        const char* name;
        Vector2 offset;  // pointer from the cannon's mouth
        bool lineShown;
        float lineLength;
        float force;
    };
    // Held still, the aim point settles 1/2.2 of a unit short of the pointer.
    const float mid = 2.0f - 1.0f / 2.2f;
    const Case cases[] = {
        {"inside the dead zone", {0.6f, 0.45f}, false, 0, 0},
        {"two units out", {1.2f, 1.6f}, true, mid, mid / 3 * 3.5f + 1.5f},
        {"far out: capped", {6, 8}, true, 3, 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Vector2 w(cannon.x + c.offset.x, cannon.y + c.offset.y);
        Press(w);
        Hold(w, 6);
        ASSERT_TRUE(aim->isHolding());
        const Vector3 from = aim->aimFrom(), to = aim->aimTo();
        const Vector3 d = Normalized(to - from);
        if (!c.lineShown) {
            EXPECT_EQ(line()->positionCount(), 0);
            EXPECT_FALSE(arrow()->activeSelf());
            EXPECT_NEAR(aimPoint()->transform->localPosition().x, w.x, 1e-4f);
            EXPECT_NEAR(aim->aimPointClone()->transform->localPosition().y, w.y, 1e-4f);
        } else {
            ASSERT_EQ(line()->positionCount(), 2);
            const Vector3 p = line()->GetPosition(0), e = line()->GetPosition(1);
            EXPECT_NEAR(glm::distance(p, from + 0.5f * d), 0, 1e-3f);
            // Short of the cap the line ends at the aim point; the force grows with its length.
            const float length = c.lineLength >= 3 ? 3.0f : glm::distance(to, from);
            // In the capped row this compares 3 with 3; the next check is the one that measures
            // the drawn line there.
            EXPECT_NEAR(length, c.lineLength, 0.06f);
            EXPECT_NEAR(glm::distance(e, from), length, 1e-3f);
            EXPECT_NEAR(aim->force(), length / 3 * 3.5f + 1.5f, 1e-3f);
            // The slack follows from the length's: 0.06 * 3.5 / 3 = 0.07.
            EXPECT_NEAR(aim->force(), c.force, 0.07f);
            EXPECT_TRUE(arrow()->activeSelf());
            EXPECT_NEAR(glm::distance(arrow()->transform->localPosition(), e), 0, 1e-4f);
            // The arrow's up axis must lie within about 2.6 degrees of the line.
            EXPECT_GT(glm::dot(arrow()->transform->up(), d), 0.999f);
            EXPECT_NEAR(aim->aimPointClone()->transform->localPosition().x, e.x, 1e-4f);
            EXPECT_FLOAT_EQ(aim->aimPointClone()->transform->localPosition().z, 0);
            // Capped, the aim point sits at the pulled-back pointer; short of the cap, 1/5 behind it.
            const Vector3 expectPoint = c.lineLength >= 3 ? to : Vector3(w.x, w.y, -9) - d / 5.0f;
            // Two units out, the aim point is drawn about 1.8 units from the mouth, while the line
            // and the clone stop at about 1.55.
            EXPECT_NEAR(glm::distance(aimPoint()->transform->localPosition(), expectPoint), 0, 1e-3f);
        }
        Release(w);  // no level, so no pool: nothing is fired
        EXPECT_FALSE(aim->isHolding());
        EXPECT_FALSE(aimPoint()->activeSelf());
        EXPECT_FALSE(arrow()->activeSelf());
        // Longer than the 64 frames the next test waits for the block after a shot, so each row
        // starts with a hero that is free to aim.
        Step(70);
    }
}

// Unlike the Duskhand's throw, a release this close cancels the shot: no count, no rocket used,
// and the aiming component switched off again.
TEST_F(VoltcladAimTest, ReleasedInTheDeadZoneNothingIsFiredAndTheHeroIdles) {
    LoadLevel(3, ::Hero::Voltclad);
    aim->GenerateWeapons();
    ASSERT_EQ(aim->weapons().size(), 3u);
    EXPECT_TRUE(dynamic_cast<Weapons::Rocket*>(aim->weapons()[0].Get())) << "a Voltclad level pools rockets";
    const Vector2 near(cannon.x + 0.6f, cannon.y + 0.45f);
    Throw(near);
    EXPECT_EQ(game->shootCount, 0u);
    EXPECT_FALSE(volt->isShooting);
    EXPECT_FALSE(volt->GetComponent<AimIK>()->enabled());
    for (const auto& w : aim->weapons()) EXPECT_FALSE(w->isUsed);

    // Out of the dead zone the same gesture fires the first rocket 0.05 s after the release.
    const Vector2 far(cannon.x + 4, cannon.y + 3);
    Throw(far);
    EXPECT_EQ(game->shootCount, 1u);
    EXPECT_TRUE(volt->isShooting);
    Step(3);
    EXPECT_TRUE(aim->weapons()[0]->isUsed);
    EXPECT_FALSE(aim->weapons()[1]->isUsed);
    // Blocked until 1.06 s after the shot.
    Throw(far);
    // Two of the level's three shots are still left, so it is the block that refuses this one.
    EXPECT_EQ(game->shootCount, 1u);
    Step(64);
    Throw(far);
    EXPECT_EQ(game->shootCount, 2u);
}
