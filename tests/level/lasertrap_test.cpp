// The laser trap stepped frame by frame: its on and off phases, the beam drawn to what the ray meets
// (or 100 units along it), the reactions in the frame the beam meets a disc, an explosive block or a
// figure, and the scrolling beam texture on the shared material.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <memory>
#include <vector>

#include "core/Util.h"
#include "engine/app/App.h"
#include "engine/app/Options.h"
#include "engine/base/FrameHooks.h"
#include "engine/device/RecordingVibrator.h"
#include "engine/device/Vibrator.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/AimController.h"
#include "level/LevelManager.h"
#include "sdk/SdkSettings.h"
#include "sdk/Sdks.h"
#include "level/RegisterRifleAndTraps.h"
#include "level/blocks/TNTBlock.h"
#include "level/fixtures/weapons/WeaponsTest.h"
#include "level/traps/LaserTrap.h"
#include "level/weapons/Hookdisc.h"

using namespace engine;
using testing_support::Step;

namespace {

struct LaserTrapTest : weapons_testing::WeaponsTest {
    RecordingVibrator* vibrator = nullptr;

    void SetUp() override {
        WeaponsTest::SetUp();
        static const bool registered = [] {
            RegisterRifleAndTrapComponents();
            return true;
        }();
        (void)registered;
        auto rec = std::make_unique<RecordingVibrator>();
        vibrator = rec.get();
        Vibrator::Install(std::move(rec));
        GlobalVariable::GameData.VibrateEnable = true;
    }
    void TearDown() override {
        Vibrator::Install(nullptr);
        WeaponsTest::TearDown();
    }

    Blocks::LaserTrap* Trap(Vector3 pos, float cycle = 0, Vector3 euler = {0, 0, 0}) {
        GameObject* g = Spawn("Prefabs/Traps/LaserTrap", pos);
        if (!g) return nullptr;
        g->transform->SetRotation(Euler(euler));
        auto* trap = g->GetComponent<Blocks::LaserTrap>();
        EXPECT_TRUE(trap);
        if (trap) trap->cycle = cycle;
        return trap;
    }
    static bool BeamShown(const Blocks::LaserTrap* t) { return t->lineRenderer->gameObject->activeSelf(); }
    static bool MarkersShown(const Blocks::LaserTrap* t) { return t->laserStart->activeSelf() && t->laserEnd->activeSelf(); }
    int Blasts() const {
        int n = 0;
        for (const auto& c : vibrator->calls) n += c.milliseconds == 250;
        return n;
    }
};

int Frames(double seconds) { return static_cast<int>(std::lround(seconds / testing_support::kDt)); }

// How far the texture has scrolled from `before` to `after`, in repeats (0 up to 1).
float Scrolled(float before, float after) { return std::fmod(before - after + 2.0f, 1.0f); }
// Distance from a whole number of repeats (the same picture).
float OffWhole(float repeats) { return std::min(repeats, 1.0f - repeats); }

void ExpectNear(const Vector3& a, const Vector3& b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST_F(LaserTrapTest, OnAndOffPhasesOfCycleSecondsSwitchInTheFrameTheTimerReachesTheCycle) {
    Blocks::LaserTrap* trap = Trap({0, 0, 0}, 2);
    ASSERT_TRUE(trap);
    // Quarter-second frames add up exactly: the timer reaches 2 in frame 8.
    std::vector<bool> on;
    for (int frame = 1; frame <= 17; ++frame) {
        Step(1, 0.25);
        on.push_back(BeamShown(trap));
        EXPECT_EQ(trap->isOn(), BeamShown(trap)) << "frame " << frame;
    }
    const std::vector<bool> expected = {true, true, true, true, true, true, true, false,  // on for 2 s
                                        false, false, false, false, false, false, false,  // off for 2 s
                                        true, true};                                     // on again, drawn at once
    EXPECT_EQ(on, expected);

    Blocks::LaserTrap* steady = Trap({0, 3, 0}, 0);
    ASSERT_TRUE(steady);
    for (int frame = 0; frame < 40; ++frame) {
        Step(1, 0.25);
        ASSERT_TRUE(steady->isOn()) << "a cycle of 0 keeps the trap on, frame " << frame;
    }
    EXPECT_EQ(steady->timer(), 0.0f);
}

TEST_F(LaserTrapTest, ABeamThatMeetsNothingRunsOneHundredUnitsAlongTheRightAxisWithoutMarkers) {
    struct Case {
        const char* what;
        Vector3 euler;
        Vector3 direction;
    };
    const Case cases[] = {
        {"unrotated", {0, 0, 0}, {1, 0, 0}},
        {"turned up", {0, 0, 90}, {0, 1, 0}},
        {"turned round", {0, 180, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Blocks::LaserTrap* trap = Trap({1, -2, 0}, 0, c.euler);
        ASSERT_TRUE(trap);
        Step();
        EXPECT_TRUE(BeamShown(trap));
        ExpectNear(trap->startPos(), {1, -2, 0});
        ExpectNear(trap->endPos(), Vector3(1, -2, 0) + c.direction * 100.0f);
        ExpectNear(trap->lineRenderer->GetPosition(1), trap->endPos());
        EXPECT_FALSE(trap->laserStart->activeSelf());
        EXPECT_FALSE(trap->laserEnd->activeSelf());
        Destroy(trap->gameObject);
        Step();
    }
}

TEST_F(LaserTrapTest, ASixUnitBeamEndsOnTheWallWithMarkersAndSetsTheTextureScaleToTwo) {
    StaticBox("Wall", "Ground", {6.5f, 0, 0}, {1, 4, 2});  // its face at x = 6
    Blocks::LaserTrap* trap = Trap({0, 0, 0});
    ASSERT_TRUE(trap);
    Step();
    ExpectNear(trap->endPos(), {6, 0, 0});
    EXPECT_TRUE(MarkersShown(trap));
    ExpectNear(trap->laserStart->transform->position(), {0, 0, 0});
    ExpectNear(trap->laserEnd->transform->position(), {6, 0, 0});
    // The scale follows the beam drawn last, so it reads the wall from the next frame on.
    Step();
    Material* beam = trap->lineRenderer->sharedMaterial.get();
    ASSERT_TRUE(beam);
    EXPECT_NEAR(beam->mainTextureScale.x, 2.0f, 1e-4f);
    EXPECT_EQ(beam->mainTextureScale.y, 1.0f);
    ASSERT_TRUE(beam->mainTexture);
    EXPECT_EQ(beam->mainTexture->assetPath, Blocks::LaserTrap::kBeamTexture);

    // The texture scrolls 8 repeats a second against the beam, in the off phase too.
    trap->cycle = 0.25f;
    const float before = beam->mainTextureOffset.x;
    Step(1, 0.125);  // 1 repeat: the same picture
    EXPECT_NEAR(OffWhole(Scrolled(before, beam->mainTextureOffset.x)), 0.0f, 1e-4f);
    EXPECT_GE(beam->mainTextureOffset.x, 0.0f) << "kept to the fraction that shows";
    EXPECT_LT(beam->mainTextureOffset.x, 1.0f);
    const float mid = beam->mainTextureOffset.x;
    Step(1, 1.0 / 32);  // a quarter repeat
    EXPECT_NEAR(Scrolled(mid, beam->mainTextureOffset.x), 0.25f, 1e-4f);
    Step(1, 0.25);
    EXPECT_FALSE(trap->isOn());
    const float off = beam->mainTextureOffset.x;
    Step(1, 1.0 / 32);
    EXPECT_NEAR(Scrolled(off, beam->mainTextureOffset.x), 0.25f, 1e-4f);
}

TEST_F(LaserTrapTest, TrapsShareTheirBeamMaterialAndEachScrollsIt) {
    Blocks::LaserTrap* a = Trap({0, 0, 0});
    Blocks::LaserTrap* b = Trap({0, 2, 0});
    ASSERT_TRUE(a && b);
    ASSERT_EQ(a->lineRenderer->sharedMaterial, b->lineRenderer->sharedMaterial);
    Step();
    Material* beam = a->lineRenderer->sharedMaterial.get();
    const float before = beam->mainTextureOffset.x;
    Step(1, 1.0 / 64);  // each trap an eighth of a repeat
    EXPECT_NEAR(Scrolled(before, beam->mainTextureOffset.x), 0.25f, 1e-4f);
}

TEST_F(LaserTrapTest, ADiscInTheBeamIsDestroyedInThatFrameWithOneMiss) {
    LoadLevel(3);
    GameObject* pool = GameObject::Create("Pool");
    GameObject* g = Spawn("Prefabs/Weapons/Hookdisc", {3, 0, 0}, pool->transform);
    ASSERT_TRUE(g);
    auto* disc = g->GetComponent<Weapons::Hookdisc>();
    g->GetComponent<Rigidbody>()->useGravity = false;
    Blocks::LaserTrap* trap = Trap({0, 0, 0});
    ASSERT_TRUE(trap);
    Step();
    EXPECT_EQ(game->missingShootCount, 1u);
    EXPECT_FALSE(disc->GetComponent<Collider>()->enabled()) << "its physics are off at once";
    EXPECT_LT(trap->endPos().x, 3.0f) << "the beam ends on the disc";
    EXPECT_GT(trap->endPos().x, 2.5f);
    Step(Frames(0.05) + 1);
    EXPECT_FALSE(g->activeSelf()) << "hidden 50 ms later";
    EXPECT_EQ(game->missingShootCount, 1u) << "the beam passes on";
    EXPECT_NEAR(trap->endPos().x, 100.0f, 1e-3f);
}

TEST_F(LaserTrapTest, AnExplosiveBlockInTheBeamGoesOffOnceAFifthOfASecondLater) {
    GameObject* g = Spawn("Prefabs/Blocks/TNTBlock", {3, 0, 0});
    ASSERT_TRUE(g);
    auto* tnt = g->GetComponent<Blocks::TNTBlock>();
    Blocks::LaserTrap* trap = Trap({0, 0, 0});
    ASSERT_TRUE(trap);
    Step();
    EXPECT_TRUE(tnt->explode) << "set off in the frame the beam meets it";
    EXPECT_EQ(Blasts(), 0);
    Step(Frames(0.2) - 1);
    EXPECT_EQ(Blasts(), 0);
    EXPECT_TRUE(tnt->cube->activeSelf());
    ExpectNear(trap->endPos(), {2.5f, 0, 0});  // the block still stops the beam
    Step();
    EXPECT_EQ(Blasts(), 1);
    EXPECT_FALSE(tnt->cube->activeSelf());
    Step(Frames(1.5));
    EXPECT_EQ(Blasts(), 1) << "never scheduled again";
}

TEST_F(LaserTrapTest, ALivingFigureInTheBeamIsKilledAndReportedOnceADeadOneIsLeftAlone) {
    LoadLevel(3);
    auto* enemy = Figure("Enemy", "Enemy", {3, 0, 0});
    auto* dead = Figure("Dead", "Enemy", {3, 4, 0});
    dead->isDead = true;
    Blocks::LaserTrap* trap = Trap({0, 0, 0});
    Blocks::LaserTrap* second = Trap({0, 4, 0});
    ASSERT_TRUE(trap && second);
    LogCapture log;
    Step();
    EXPECT_TRUE(enemy->isDead);
    EXPECT_EQ(game->enemyDieCount, 1u);
    EXPECT_FALSE(enemy->killedByBomb || enemy->killedByHit || enemy->killedByPowerItem);
    EXPECT_EQ(enemy->killedByWeaponId, 0);
    EXPECT_TRUE(enemy->RagDollOn);
    EXPECT_FALSE(enemy->BoxCollider->enabled());
    ExpectNear(second->endPos(), {2.6f, 4, 0});  // a dead figure only stops the beam
    Step(Frames(1.0));
    EXPECT_EQ(game->enemyDieCount, 1u);
    EXPECT_EQ(log.Count(LogLevel::Log, "OnKillEnemy"), 1);
}

}  // namespace

// ---------------------------------------------------------------- the test scene, played as the game plays it
namespace {

// tests/scenes/LaserTrap: a ledge for the hero, an enemy on a wooden plank and a laser beam under it.
// The scripted first throw runs under the plank into the beam; the second breaks the plank and the
// enemy falls through the beam.
TEST(LaserTrapScene, TheBeamDestroysADiscAndKillsTheEnemyThatFallsIntoIt) {
    namespace fs = std::filesystem;
    const std::string scene = std::string(TEST_FIXTURES_DIR) + "/scenes/LaserTrap";
    const fs::path data = fs::temp_directory_path() / ("laser_scene_" + std::to_string(::getpid()));
    fs::remove_all(data);
    fs::create_directories(data);
    std::string error;
    auto options = engine::Options::Parse({"--headless", "--seed", "1", "--level", "Duskhand:1", "--assets", scene, "--input",
                                           scene + "/throws.input.json", "--data-dir", data.string()},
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
    LevelHarness::Start(::Hero::Duskhand, 1);

    Manager::GameManager* game = nullptr;
    Characters::Character* enemy = nullptr;
    Weapons::Weapon* firstDisc = nullptr;
    int firstMissFrame = -1, killFrame = -1;
    for (int frame = 1; frame <= 400; ++frame) {
        testing_support::Step();
        game = Manager::GameManager::Instance.Get();
        Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
        ASSERT_TRUE(game && lm);
        if (!enemy && lm->HasCharacterLists() && !lm->currentEnemies.empty()) enemy = lm->currentEnemies[0].Get();
        if (!firstDisc && AimController::Instance && !AimController::Instance->weapons().empty())
            firstDisc = AimController::Instance->weapons()[0].Get();
        if (firstMissFrame < 0 && game->missingShootCount == 1) firstMissFrame = frame;
        if (killFrame < 0 && game->enemyDieCount == 1) killFrame = frame;
    }
    ASSERT_TRUE(enemy && firstDisc);
    EXPECT_GT(firstMissFrame, 0);
    EXPECT_GT(killFrame, firstMissFrame);
    // The first disc was spent on the beam: stopped where it crossed it, its physics off, hidden.
    EXPECT_NEAR(firstDisc->transform->position().y, -0.6f, 0.35f);
    EXPECT_FALSE(firstDisc->gameObject->activeSelf());
    EXPECT_FALSE(firstDisc->GetComponent<engine::Collider>()->enabled());
    // The enemy died in the beam, by the beam: no projectile, blast, hit or rifle marked it.
    EXPECT_TRUE(enemy->isDead);
    EXPECT_FALSE(enemy->killedByBomb || enemy->killedByHit || enemy->killedByPowerItem);
    EXPECT_EQ(log.Count(engine::LogLevel::Log, "OnKillEnemy"), 1);
    EXPECT_STREQ(game->outcome(), "win");
    EXPECT_EQ(game->shootCount, 2u);
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
    engine::App::Shutdown();
    fs::remove_all(data);
}

}  // namespace
