// The portals stepped frame by frame: a rocket through a teleport (the jump in the frame it enters, its
// speed kept, the way out from the unsigned angle both ways), the clones of a clone portal at their times
// and angles and never cloned again, the one metal block a teleport sends through, and objects destroyed
// while a portal's routine waits.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/base/FrameHooks.h"
#include "engine/render/TrailRenderer.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/AimController.h"
#include "level/LevelManager.h"
#include "level/RegisterPortals.h"
#include "level/blocks/MetalBlock.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/portals/ClonePort.h"
#include "level/portals/Teleport.h"
#include "level/weapons/Rocket.h"
#include "sdk/SdkSettings.h"
#include "sdk/Sdks.h"

using namespace engine;
using testing_support::Step;

namespace {

// Where the tracked objects are after each frame's physics, before any component acts in that frame:
// what a portal sees when it looks.
struct Tracker {
    struct Sample {
        Vector3 position{0, 0, 0};
        Vector3 velocity{0, 0, 0};
        bool seen = false;
    };
    std::vector<std::pair<Ref<GameObject>, std::vector<Sample>>> tracks;
    HookId hook = 0;
    Tracker() {
        hook = AddFrameHook(FrameStage::UiEvents, [this] {
            for (auto& [object, samples] : tracks) {
                const size_t frame = Time::frameCount();
                if (samples.size() <= frame) samples.resize(frame + 1);
                if (GameObject* g = object.Get()) {
                    Rigidbody* rb = g->GetComponent<Rigidbody>();
                    samples[frame] = {g->transform->position(), rb ? rb->velocity() : vec::zero, true};
                }
            }
        });
    }
    ~Tracker() { RemoveFrameHook(hook); }
    void Track(GameObject* g) { tracks.push_back({g, {}}); }
    const std::vector<Sample>& Of(const GameObject* g) const {
        static const std::vector<Sample> none;
        for (const auto& t : tracks)
            if (t.first.Get() == g) return t.second;
        return none;
    }
};

// Whether a rocket's sphere (radius 0.12) at `pos` overlaps an unscaled portal's trigger: a capsule of
// radius 0.36 and height 1.5 along the portal's right axis.
bool RocketInside(const Component* portal, const Vector3& pos) {
    const Vector3 a = portal->transform->TransformPoint(Vector3(-0.39f, 0, 0));
    const Vector3 b = portal->transform->TransformPoint(Vector3(0.39f, 0, 0));
    const float t = std::clamp(glm::dot(pos - a, b - a) / glm::dot(b - a, b - a), 0.0f, 1.0f);
    return glm::distance(pos, a + t * (b - a)) <= 0.36f + 0.12f;
}

// The first frame after whose physics the rocket was inside the portal's trigger; −1 for none.
int EntryFrame(const Tracker& tracker, const Component* portal, const GameObject* rocket) {
    const auto& samples = tracker.Of(rocket);
    for (size_t f = 1; f < samples.size(); ++f)
        if (samples[f].seen && RocketInside(portal, samples[f].position)) return static_cast<int>(f);
    return -1;
}

constexpr float kSpeed = 20;

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Degrees of a direction in the play plane, counter-clockwise from +x.
float Heading(const Vector3& v) { return std::atan2(v.y, v.x) * kRad2Deg; }

// No warning or error from a portal or a rocket (a fault thrown by a routine is logged with the name of
// its component).
void ExpectNoPortalComplaint(const LogCapture& log) {
    for (const auto& line : log.lines()) {
        if (line.level == LogLevel::Log) continue;
        for (const char* who : {"Teleport", "ClonePort", "Rocket", "MetalBlock"})
            EXPECT_EQ(line.text.find(who), std::string::npos) << line.text;
    }
}

struct PortalsTest : weapons_testing::WeaponsTest {
    GameObject* pool = nullptr;

    void SetUp() override {
        WeaponsTest::SetUp();
        for (const char* tag : {"Teleport", "Cloneport"}) Tags::Register(tag);
        static const bool registered = [] {
            RegisterPortalComponents();
            return true;
        }();
        (void)registered;
        pool = GameObject::Create("Pool");
    }

    // A rocket flying at `velocity` from `pos`, without gravity or drag, so its speed stays put.
    Weapons::Rocket* Fly(Vector3 pos, Vector3 velocity, bool clone = false) {
        GameObject* g = Spawn("Prefabs/Weapons/Rocket", pos, pool->transform);
        if (!g) return nullptr;
        auto* rocket = g->GetComponent<Weapons::Rocket>();
        auto* rb = g->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->drag = 0;
        rocket->isClone = clone;
        rocket->SetVelocity(velocity);
        return rocket;
    }
    Blocks::Teleport* MakeTeleport(Vector3 pos, float turn, Vector3 exitPos, float exitTurn) {
        GameObject* g = Spawn("Prefabs/Portals/Teleport", pos);
        if (!g) return nullptr;
        g->transform->SetRotation(Euler(0, 0, turn));
        auto* teleport = g->GetComponent<Blocks::Teleport>();
        EXPECT_TRUE(teleport && teleport->target);
        teleport->target->SetPosition(exitPos);
        teleport->target->SetRotation(Euler(0, 0, exitTurn));
        return teleport;
    }
    // Turned a quarter, its trigger stands across a flight along x.
    Blocks::ClonePort* MakeClonePort(Vector3 pos, float turn = 90) {
        GameObject* g = Spawn("Prefabs/Portals/ClonePort", pos);
        if (!g) return nullptr;
        g->transform->SetRotation(Euler(0, 0, turn));
        return g->GetComponent<Blocks::ClonePort>();
    }
    static std::vector<Weapons::Rocket*> ClonesOf(Component* portal) {
        std::vector<Weapons::Rocket*> out;
        for (Weapons::Rocket* r : portal->gameObject->GetComponentsInChildren<Weapons::Rocket>(true))
            if (!r->gameObject->destroyRequested()) out.push_back(r);
        return out;
    }
    // A metal block of `size` sliding at `velocity`, without gravity or drag.
    Blocks::MetalBlock* Block(Vector3 pos, Vector3 velocity, float size = 0.6f) {
        GameObject* g = Spawn("Prefabs/Blocks/MetalBlock", pos);
        if (!g) return nullptr;
        g->transform->SetLocalScale(Vector3(size, size, 1));
        auto* rb = g->GetComponent<Rigidbody>();
        rb->useGravity = false;
        rb->drag = 0;
        rb->SetVelocity(velocity);
        return g->GetComponent<Blocks::MetalBlock>();
    }
};

// ---------------------------------------------------------------- teleport: rockets

TEST_F(PortalsTest, ARocketJumpsToTheExitInTheFrameItEntersAtItsSpeedTurnedByTheUnsignedAngle) {
    const float s = std::sqrt(0.5f);
    struct Case {
        const char* name;
        float portalTurn;  // the portal's rotation about z; its up axis is (0, 1) turned by this
        float exitTurn;
        Vector3 in;   // the rocket's flight into the portal
        Vector3 out;  // its flight out of the exit
        bool clone;
    };
    const Case cases[] = {
        {"head-on against the portal's up axis leaves along the exit's", 0, 0, {0, -1, 0}, {0, 1, 0}, false},
        {"along the portal's up axis leaves against the exit's", 0, 0, {0, 1, 0}, {0, -1, 0}, false},
        {"across from the left, 90 degrees", 0, 0, {1, 0, 0}, {1, 0, 0}, false},
        {"across from the right: the same way out", 0, 0, {-1, 0, 0}, {1, 0, 0}, false},
        {"45 degrees off head-on, from the left", 0, 0, {s, -s, 0}, {s, s, 0}, false},
        {"45 degrees off head-on, from the right: the same way out", 0, 0, {-s, -s, 0}, {s, s, 0}, false},
        {"a turned exit: head-on leaves along its up axis", 0, 90, {0, -1, 0}, {-1, 0, 0}, false},
        {"a turned portal: head-on against its up axis", 90, 0, {1, 0, 0}, {0, 1, 0}, false},
        {"a clone is moved like any rocket", 0, 0, {0, -1, 0}, {0, 1, 0}, true},
    };
    const Vector3 exitPos(12, 20, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), c.portalTurn, exitPos, c.exitTurn);
        ASSERT_TRUE(teleport);
        Weapons::Rocket* rocket = Fly(-2.0f * c.in, kSpeed * c.in, c.clone);
        ASSERT_TRUE(rocket);
        Tracker tracker;
        tracker.Track(rocket->gameObject);
        int jumpFrame = -1;
        for (int i = 0; i < 20 && jumpFrame < 0; ++i) {
            Step();
            if (glm::distance(rocket->transform->position(), exitPos) < 1e-4f) jumpFrame = static_cast<int>(Time::frameCount());
        }
        ASSERT_GT(jumpFrame, 0) << "the rocket never reached the exit";
        EXPECT_EQ(EntryFrame(tracker, teleport, rocket->gameObject), jumpFrame) << "it jumps in the frame it enters";
        EXPECT_TRUE(rocket->gameObject->activeSelf());
        EXPECT_FALSE(rocket->exploded());
        EXPECT_LE(rocket->GetComponent<TrailRenderer>()->positionCount(), 1) << "its trail starts afresh at the exit";
        const Vector3 v = rocket->GetVelocity();
        EXPECT_NEAR(glm::length(v), kSpeed, 1e-3f);
        ExpectNear(v / glm::length(v), c.out);
        // It flies on from the exit, once.
        Step();
        ExpectNear(rocket->transform->position(), exitPos + c.out * (kSpeed / 60.0f), 1e-3f);
        EXPECT_FALSE(rocket->exploded()) << "the jump is no flight through what lies between";
        EXPECT_EQ(game->missingShootCount, 0u);
        Destroy(teleport->gameObject);
        Destroy(rocket->gameObject);
        Step();
    }
}

TEST_F(PortalsTest, ARocketThatCrossesAPortalWithinOneLongFrameIsStillSentOrClonedOnce) {
    // Eight physics steps in one frame: the rocket at full speed covers 5 units, the whole portal and
    // more, and is inside it at neither look. The exit lies behind the entry, so that the jump itself
    // runs back across it.
    const float speed = 37.5f;
    const double longFrame = 8.0 / 60.0;
    Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 90, Vector3(-10, 0, 0), 90);
    Weapons::Rocket* rocket = Fly(Vector3(-2.5f, 0, 0), Vector3(speed, 0, 0));
    ASSERT_TRUE(teleport && rocket);
    Step();
    ASSERT_LT(rocket->transform->position().x, -1.0f) << "still short of the portal";
    Step(1, longFrame);
    ExpectNear(rocket->transform->position(), Vector3(-10, 0, 0));
    // Head-on against the portal's up axis (−1, 0): out along the exit's, (−1, 0), and only once.
    ExpectNear(rocket->GetVelocity(), Vector3(-speed, 0, 0));
    Step(3);
    ExpectNear(rocket->transform->position(), Vector3(-10 - speed * 3 / 60.0f, 0, 0), 1e-3f);

    Blocks::ClonePort* port = MakeClonePort(Vector3(0, 20, 0));
    Weapons::Rocket* other = Fly(Vector3(-2.5f, 20, 0), Vector3(speed, 0, 0));
    Step();
    Step(1, longFrame);
    ASSERT_GT(other->transform->position().x, 1.0f) << "past the portal in one frame";
    Step(10);
    EXPECT_EQ(ClonesOf(port).size(), 2u);
}

TEST_F(PortalsTest, ATeleportWithoutAnExitLetsARocketPassWithAWarning) {
    Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 0, Vector3(10, 0, 0), 0);
    ASSERT_TRUE(teleport);
    teleport->target = nullptr;
    LogCapture log;
    Weapons::Rocket* rocket = Fly(Vector3(0, 2, 0), Vector3(0, -kSpeed, 0));
    Step(10);
    EXPECT_LT(rocket->transform->position().y, -1.0f) << "it flew straight on";
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no exit point"), 1);
}

// ---------------------------------------------------------------- clone portal

TEST_F(PortalsTest, TwoClonesComeAFiftiethAndATenthOfASecondAfterTheRocketTurnedFifteenDegreesEachWay) {
    Blocks::ClonePort* port = MakeClonePort(Vector3(0, 0, 0));
    ASSERT_TRUE(port);
    // Slightly downhill, so that the turns are measured from a heading that is not zero.
    const Vector3 in = Vector3(kSpeed, -3, 0);
    Weapons::Rocket* rocket = Fly(Vector3(-2, 0.3f, 0), in);
    Tracker tracker;
    tracker.Track(rocket->gameObject);
    // Each clone as it was in the frame it was made (nothing moves it after the routines that frame).
    struct Made {
        int frame;
        Vector3 position;
        Vector3 velocity;
    };
    std::vector<Made> made;
    std::vector<size_t> clonesAfter(1);
    for (int i = 0; i < 20; ++i) {
        Step();
        const std::vector<Weapons::Rocket*> clones = ClonesOf(port);
        clonesAfter.push_back(clones.size());
        if (clones.size() > made.size())
            made.push_back({static_cast<int>(Time::frameCount()), clones.back()->transform->position(), clones.back()->GetVelocity()});
    }
    const int entered = EntryFrame(tracker, port, rocket->gameObject);
    ASSERT_GT(entered, 0);
    const auto& at = tracker.Of(rocket->gameObject);
    // 0.05 s and 0.1 s of game time at 60 frames a second: three and six frames after the entry.
    EXPECT_EQ(clonesAfter[entered + 2], 0u);
    EXPECT_EQ(clonesAfter[entered + 3], 1u);
    EXPECT_EQ(clonesAfter[entered + 5], 1u);
    EXPECT_EQ(clonesAfter[entered + 6], 2u);
    EXPECT_EQ(clonesAfter.back(), 2u);
    ASSERT_EQ(made.size(), 2u);
    // The first at the entry point with the entry velocity turned by −15 degrees; the second where the
    // rocket was 0.05 s after the entry, with its velocity then turned by +15.
    EXPECT_EQ(made[0].frame, entered + 3);
    ExpectNear(made[0].position, at[entered].position);
    EXPECT_NEAR(glm::length(made[0].velocity), glm::length(at[entered].velocity), 1e-3f);
    EXPECT_NEAR(Heading(made[0].velocity), Heading(at[entered].velocity) - 15, 1e-3f);
    EXPECT_EQ(made[1].frame, entered + 6);
    ExpectNear(made[1].position, at[entered + 3].position);
    EXPECT_NEAR(glm::length(made[1].velocity), glm::length(at[entered + 3].velocity), 1e-3f);
    EXPECT_NEAR(Heading(made[1].velocity), Heading(at[entered + 3].velocity) + 15, 1e-3f);
    for (Weapons::Rocket* clone : ClonesOf(port)) {
        EXPECT_TRUE(clone->isClone);
        EXPECT_EQ(clone->transform->parent(), port->transform) << "clones live under their portal";
        EXPECT_TRUE(clone->gameObject->activeInHierarchy());
        EXPECT_FALSE(clone->exploded());
        EXPECT_GT(clone->transform->position().x, 3.0f) << "it flew on";
    }
    // The rocket itself flew on untouched.
    ExpectNear(rocket->GetVelocity(), in);
    EXPECT_FALSE(rocket->isClone);
}

TEST_F(PortalsTest, ClonesPassThroughAClonePortMakingNothingWhileTheRocketIsClonedAgain) {
    // Two clone portals, the second's trigger a tall wall that all three rockets cross (lengthened, not
    // scaled: clones take their portal's scale).
    Blocks::ClonePort* first = MakeClonePort(Vector3(0, 0, 0));
    Blocks::ClonePort* second = MakeClonePort(Vector3(5, 0, 0));
    ASSERT_TRUE(first && second);
    second->GetComponent<CapsuleCollider>()->height = 12;
    Weapons::Rocket* rocket = Fly(Vector3(-2, 0, 0), Vector3(kSpeed, 0, 0));
    Step(40);
    ASSERT_EQ(ClonesOf(first).size(), 2u);
    for (Weapons::Rocket* clone : ClonesOf(first)) EXPECT_GT(clone->transform->position().x, 6.0f) << "it crossed the second";
    EXPECT_GT(rocket->transform->position().x, 6.0f);
    EXPECT_EQ(ClonesOf(second).size(), 2u) << "only the rocket was cloned there";
    for (Weapons::Rocket* clone : ClonesOf(second)) EXPECT_TRUE(clone->isClone);
}

TEST_F(PortalsTest, ARocketSentPastAClonePortByATeleportIsClonedOnlyWhenItFliesIn) {
    // A teleport low, its exit high and facing down, a clone portal between them: the jump runs across
    // the clone portal, and then the rocket flies down into it. Whichever portal looks first in a frame,
    // the rocket is cloned once (two clones).
    for (const bool cloneFirst : {true, false}) {
        SCOPED_TRACE(cloneFirst ? "the clone portal looks first" : "the teleport looks first");
        Blocks::ClonePort* port = cloneFirst ? MakeClonePort(Vector3(0, 6, 0), 0) : nullptr;
        Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 0, Vector3(0, 10, 0), 0);
        if (!cloneFirst) port = MakeClonePort(Vector3(0, 6, 0), 0);
        ASSERT_TRUE(port && teleport);
        Weapons::Rocket* rocket = Fly(Vector3(0, -2, 0), Vector3(0, kSpeed, 0));
        ASSERT_TRUE(rocket);
        bool jumped = false;
        for (int i = 0; i < 15 && !jumped; ++i) {
            Step();
            jumped = rocket->transform->position().y > 9;
        }
        ASSERT_TRUE(jumped) << "the rocket never reached the exit";
        EXPECT_LT(rocket->GetVelocity().y, 0) << "it leaves the exit downwards";
        for (int i = 0; i < 30 && rocket->transform->position().y > 5; ++i) Step();
        ASSERT_LT(rocket->transform->position().y, 5.0f) << "it flew down through the clone portal";
        Step(8);  // the second clone comes a tenth of a second after the entry
        EXPECT_EQ(ClonesOf(port).size(), 2u);
        Destroy(port->gameObject);
        Destroy(teleport->gameObject);
        Destroy(rocket->gameObject);
        Step();
    }
}

TEST_F(PortalsTest, TwoRocketsEnteringTogetherMakeFourClones) {
    Blocks::ClonePort* port = MakeClonePort(Vector3(0, 0, 0));
    Weapons::Rocket* a = Fly(Vector3(-2, 0.3f, 0), Vector3(kSpeed, 0, 0));
    Weapons::Rocket* b = Fly(Vector3(-2, -0.3f, 0), Vector3(kSpeed, 0, 0));
    ASSERT_TRUE(port && a && b);
    Step(20);
    EXPECT_EQ(ClonesOf(port).size(), 4u);
}

TEST_F(PortalsTest, AClonePortWithoutATemplateMakesNoCloneAndSaysSo) {
    Blocks::ClonePort* port = MakeClonePort(Vector3(0, 0, 0));
    ASSERT_TRUE(port);
    port->clonePrefab = nullptr;
    LogCapture log;
    Weapons::Rocket* rocket = Fly(Vector3(-2, 0, 0), Vector3(kSpeed, 0, 0));
    Step(20);
    EXPECT_TRUE(ClonesOf(port).empty());
    EXPECT_EQ(log.Count(LogLevel::Warning, "has no clone template"), 2);
    EXPECT_GT(rocket->transform->position().x, 3.0f);
}

// ---------------------------------------------------------------- teleport: the one metal block

TEST_F(PortalsTest, TheFirstMetalBlockShrinksReappearsAtTheExitAndGrowsBackTheNextPassesUntouched) {
    const Vector3 exitPos(10, 0, 0);
    // Turned a quarter: the portal's up axis is (−1, 0), its trigger stands across the block's way.
    Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 90, exitPos, 0);
    ASSERT_TRUE(teleport);
    Blocks::MetalBlock* block = Block(Vector3(-2, 0, 0), Vector3(6, 0, 0));
    ASSERT_TRUE(block);
    Tracker tracker;
    tracker.Track(block->gameObject);
    std::vector<float> scaleAfter(1), xAfter(1);
    for (int i = 0; i < 40; ++i) {
        Step();
        scaleAfter.push_back(block->transform->localScale().x);
        xAfter.push_back(block->transform->position().x);
    }
    // The block's right face (half size 0.3) meets the capsule (radius 0.36 about x = 0).
    int entered = -1;
    const auto& at = tracker.Of(block->gameObject);
    for (size_t f = 1; f < at.size() && entered < 0; ++f)
        if (at[f].seen && at[f].position.x + 0.3f >= -0.36f) entered = static_cast<int>(f);
    ASSERT_GT(entered, 0);
    EXPECT_TRUE(teleport->blockShrink());
    // Shrinking over 0.15 s (nine frames) while it slides on under physics.
    EXPECT_NEAR(scaleAfter[entered], 0.6f, 1e-5f);
    EXPECT_LT(scaleAfter[entered + 4], 0.6f);
    EXPECT_GT(scaleAfter[entered + 4], 0.3f);
    EXPECT_GT(xAfter[entered + 8], xAfter[entered] + 0.7f);
    EXPECT_LT(xAfter[entered + 8], 3.0f);
    // At the exit after 0.15 s, half its size, then back to full size 0.15 s later.
    EXPECT_NEAR(xAfter[entered + 9], exitPos.x, 1e-4f);
    EXPECT_NEAR(scaleAfter[entered + 9], 0.3f, 1e-3f);
    EXPECT_NEAR(scaleAfter[entered + 18], 0.6f, 1e-3f);
    EXPECT_NEAR(scaleAfter[entered + 25], 0.6f, 1e-5f);
    // 90 degrees between the block's up axis and the portal's: the exit's up axis turned by 90 is
    // (−1, 0); the block leaves against it at its speed.
    ExpectNear(block->GetVelocity(), Vector3(6, 0, 0));

    // A second block, then the first again: both pass through untouched.
    Blocks::MetalBlock* next = Block(Vector3(-2, 0, 0), Vector3(6, 0, 0));
    Step(60);
    EXPECT_NEAR(next->transform->position().x, 4.0f, 0.05f) << "it slid straight on";
    EXPECT_FLOAT_EQ(next->transform->localScale().x, 0.6f);
    Destroy(next->gameObject);
    block->transform->SetPosition(Vector3(-2, 0, 0));
    block->GetComponent<Rigidbody>()->SetVelocity(Vector3(6, 0, 0));
    Step(60);
    EXPECT_NEAR(block->transform->position().x, 4.0f, 0.05f);
    EXPECT_FLOAT_EQ(block->transform->localScale().x, 0.6f);
}

TEST_F(PortalsTest, RocketsAreMovedEveryTimeAfterTheBlock) {
    const Vector3 exitPos(0, 20, 0);
    Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 90, exitPos, 0);
    Blocks::MetalBlock* block = Block(Vector3(-2, 0, 0), Vector3(6, 0, 0));
    ASSERT_TRUE(teleport && block);
    Step(30);
    ASSERT_TRUE(teleport->blockShrink());
    for (int i = 0; i < 2; ++i) {
        Weapons::Rocket* rocket = Fly(Vector3(-2, 0, 0), Vector3(kSpeed, 0, 0));
        bool jumped = false;
        for (int f = 0; f < 12 && !jumped; ++f) {
            Step();
            jumped = glm::distance(rocket->transform->position(), exitPos) < 1e-4f;
        }
        EXPECT_TRUE(jumped) << "rocket " << i;
    }
}

// ---------------------------------------------------------------- objects destroyed while a routine waits

// Steps until `frame`, destroying `victim` in that frame's UI stage (where a retry button press destroys
// a level), before the routines' waits resume; `look` runs after they have.
void StepDestroyingAt(int frame, Ref<GameObject> victim, const std::function<void()>& look) {
    Step(frame - 1 - static_cast<int>(Time::frameCount()));
    const HookId destroy = AddFrameHook(FrameStage::UiEvents, [victim] {
        if (GameObject* g = victim.Get()) Destroy(g);
    });
    const HookId after = AddFrameHook(FrameStage::Animate, look);
    Step();
    RemoveFrameHook(destroy);
    RemoveFrameHook(after);
}

TEST_F(PortalsTest, ABlockDestroyedWhileItShrinksIsLeftAlone) {
    struct Case {
        const char* name;
        int destroyAfter;  // frames after the entry
        bool inResumingFrame;
        bool viaParent;
    };
    const Case cases[] = {
        {"destroyed four frames in", 4, false, false},
        {"its level destroyed four frames in", 4, false, true},
        {"destroyed in the frame the wait ends, before the routine resumes", 9, true, false},
        {"its level destroyed in that frame", 9, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        GameObject* level = GameObject::Create("LevelCopy");
        Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 0, 0), 90, Vector3(10, 0, 0), 0);
        Blocks::MetalBlock* block = Block(Vector3(-2, 0, 0), Vector3(6, 0, 0));
        block->transform->SetParent(level->transform, true);
        Ref<GameObject> victim = c.viaParent ? level : block->gameObject;
        Ref<GameObject> blockRef = block->gameObject;
        LogCapture log;
        int entered = -1;
        for (int i = 0; i < 20 && !teleport->blockShrink(); ++i) {
            Step();
            entered = static_cast<int>(Time::frameCount());
        }
        ASSERT_TRUE(teleport->blockShrink());
        if (c.inResumingFrame) {
            float xAfterTasks = 0;
            StepDestroyingAt(entered + c.destroyAfter, victim, [blockRef, &xAfterTasks] {
                if (GameObject* g = blockRef.Get()) xAfterTasks = g->transform->position().x;
            });
            EXPECT_GT(xAfterTasks, 0.0f) << "it slid on";
            EXPECT_LT(xAfterTasks, 3.0f) << "not sent to the exit";
        } else {
            Step(c.destroyAfter);
            Destroy(victim.Get());
        }
        Step(30);
        EXPECT_FALSE(blockRef) << "destroyed";
        ExpectNoPortalComplaint(log);
        Destroy(teleport->gameObject);
        if (GameObject* g = GameObject::Find("LevelCopy")) Destroy(g);
        Step();
    }
}

TEST_F(PortalsTest, ARocketDestroyedWhileAClonePortWaitsGetsNoFurtherClones) {
    struct Case {
        const char* name;
        int destroyAfter;  // frames after the entry
        bool inResumingFrame;
        size_t clones;
    };
    const Case cases[] = {
        {"before the first clone", 1, false, 0},
        {"in the first clone's frame, before it is made", 3, true, 0},
        {"between the first and the second clone", 4, false, 1},
        {"in the second clone's frame, before it is made", 6, true, 1},
        {"after both", 7, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Blocks::ClonePort* port = MakeClonePort(Vector3(0, 0, 0));
        Weapons::Rocket* rocket = Fly(Vector3(-2, 0, 0), Vector3(kSpeed, 0, 0));
        Ref<GameObject> victim = rocket->gameObject;
        Tracker tracker;
        tracker.Track(rocket->gameObject);
        LogCapture log;
        int entered = -1;
        for (int i = 0; i < 12 && entered < 0; ++i) {
            Step();
            entered = EntryFrame(tracker, port, rocket->gameObject);
        }
        ASSERT_GT(entered, 0);
        if (c.inResumingFrame) {
            size_t clonesAfterTasks = 99;
            StepDestroyingAt(entered + c.destroyAfter, victim, [&] { clonesAfterTasks = ClonesOf(port).size(); });
            EXPECT_EQ(clonesAfterTasks, c.clones) << "none made for a rocket on its way out";
        } else {
            Step(c.destroyAfter);
            Destroy(rocket->gameObject);
        }
        Step(20);
        EXPECT_FALSE(victim);
        EXPECT_EQ(ClonesOf(port).size(), c.clones);
        ExpectNoPortalComplaint(log);
        Destroy(port->gameObject);
        Step();
    }
}

TEST_F(PortalsTest, APortalDestroyedWhileItsRoutineWaitsTakesItsRoutineWithIt) {
    Blocks::ClonePort* port = MakeClonePort(Vector3(0, 0, 0));
    Blocks::Teleport* teleport = MakeTeleport(Vector3(0, 5, 0), 90, Vector3(10, 5, 0), 0);
    Weapons::Rocket* rocket = Fly(Vector3(-2, 0, 0), Vector3(kSpeed, 0, 0));
    Blocks::MetalBlock* block = Block(Vector3(-0.9f, 5, 0), Vector3(6, 0, 0));
    LogCapture log;
    Step(6);
    ASSERT_TRUE(teleport->blockShrink());
    ASSERT_GT(rocket->transform->position().x, 0.0f);
    ASSERT_TRUE(ClonesOf(port).empty());
    Destroy(port->gameObject);
    Destroy(teleport->gameObject);
    Step(30);
    EXPECT_EQ(FindObjectsOfType<Weapons::Rocket>().size(), 1u) << "no clone anywhere";
    EXPECT_GT(block->transform->position().x, 1.5f) << "it slid on";
    EXPECT_LT(block->transform->position().x, 9.0f) << "never sent to the exit";
    EXPECT_GT(rocket->transform->position().x, 5.0f);
    ExpectNoPortalComplaint(log);
}

}  // namespace

// ---------------------------------------------------------------- the test scene, played as the game plays it
namespace {

// tests/scenes/Portals: the hero on a ledge walled off from three enemies below. The scripted rocket
// goes up into a teleport above the hero, comes out of its exit high over the enemies heading down,
// and a clone portal under the exit splits it into three that reach one enemy each.
TEST(PortalsScene, ARocketGoesThroughATeleportAndAClonePortalSplitsItIntoThreeThatWin) {
    namespace fs = std::filesystem;
    const std::string scene = std::string(TEST_FIXTURES_DIR) + "/scenes/Portals";
    const fs::path data = fs::temp_directory_path() / ("portals_scene_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::string error;
    auto options = engine::Options::Parse({"--headless", "--seed", "1", "--level", "Voltclad:1", "--assets", scene, "--input",
                                           scene + "/shot.input.json", "--data-dir", data.string()},
                                          error);
    ASSERT_TRUE(options) << error;
    engine::SetLogToStderr(false);
    RegisterGameTypes();
    ASSERT_TRUE(engine::App::Init(*options, error)) << error;
    InstallEngineServices(*options);
    sdk::Sdks::InstallLocal(sdk::SdkSettings::Load(engine::App::GameAssetsDir(), options->assets));
    engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
    Utils::Util::LoadGameData();
    engine::LogCapture log;
    LevelHarness::Start(::Hero::Voltclad, 1);

    Manager::GameManager* game = nullptr;
    Blocks::Teleport* teleport = nullptr;
    Blocks::ClonePort* port = nullptr;
    Weapons::Rocket* rocket = nullptr;
    int shotFrame = -1, jumpFrame = -1;
    for (int frame = 1; frame <= 320; ++frame) {
        testing_support::Step();
        game = Manager::GameManager::Instance.Get();
        ASSERT_TRUE(game);
        if (!teleport) teleport = FindObjectOfType<Blocks::Teleport>();
        if (!port) port = FindObjectOfType<Blocks::ClonePort>();
        if (!rocket && AimController::Instance && !AimController::Instance->weapons().empty())
            rocket = dynamic_cast<Weapons::Rocket*>(AimController::Instance->weapons()[0].Get());
        if (shotFrame < 0 && game->shootCount == 1) shotFrame = frame;
        if (jumpFrame < 0 && rocket && teleport && glm::distance(rocket->transform->position(), teleport->target->position()) < 1e-4f)
            jumpFrame = frame;
    }
    ASSERT_TRUE(teleport && port && rocket);
    ASSERT_GT(shotFrame, 0);
    EXPECT_GT(jumpFrame, shotFrame) << "the rocket came out of the exit";
    EXPECT_LT(jumpFrame, shotFrame + 20);
    // The rocket and its two clones each exploded on an enemy of its own.
    const std::vector<Weapons::Rocket*> clones = PortalsTest::ClonesOf(port);
    ASSERT_EQ(clones.size(), 2u);
    EXPECT_TRUE(rocket->exploded() && rocket->hasKilled());
    for (Weapons::Rocket* clone : clones) {
        EXPECT_TRUE(clone->isClone);
        EXPECT_TRUE(clone->exploded() && clone->hasKilled());
    }
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    ASSERT_TRUE(lm && lm->HasCharacterLists());
    ASSERT_EQ(lm->currentEnemies.size(), 3u);
    for (const auto& enemy : lm->currentEnemies) EXPECT_TRUE(enemy && enemy->isDead);
    EXPECT_EQ(log.Count(engine::LogLevel::Log, "OnKillEnemy"), 3);
    EXPECT_STREQ(game->outcome(), "win");
    EXPECT_EQ(game->stars(), 3);
    EXPECT_EQ(game->shootCount, 1u);
    EXPECT_EQ(game->missingShootCount, 0u) << "clones count no misses";
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    engine::App::Shutdown();
    fs::remove_all(data);
}

}  // namespace
