// The sniper rifle in a level, frame by frame: taking it up, dragging the scope (the camera follows),
// the one ray shot and what it meets, the after-shot routine, putting it away on a win or a loss, and
// its place in the outcome rules — a rifle shot after the shots ran out never leaves the attempt hanging.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/SoundManager.h"
#include "engine/audio/Audio.h"
#include "engine/audio/NullAudioBackend.h"
#include "engine/input/Input.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RegisterPhysics.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderComponents.h"
#include "engine/ui/ColliderPointer.h"
#include "frontend/panels/InGamePanel.h"
#include "level/RegisterRifleAndTraps.h"
#include "level/blocks/TNTBlock.h"
#include "level/fixtures/rules/RulesWorld.h"
#include "level/weapons/SniperRifle.h"

namespace rulestest {
namespace {

using namespace engine;
using testing_support::Step;

class SniperRifleTest : public RulesWorld {
protected:
    void SetUp() override {
        RulesWorld::SetUp();
        static const bool registered = [] {
            RegisterPhysicsComponents();
            RegisterRenderComponents();
            RegisterAudioComponents();
            RegisterRifleAndTrapComponents();
            return true;
        }();
        (void)registered;
        Physics::Reset();
        Physics::Install();
        Input::Reset();
        Input::Install();
        ColliderPointer::Install();
        audio = Audio::InstallNull();
        MakeSoundManager();

        GameObject* cam = GameObject::Create("Main Camera");
        cam->tag = "MainCamera";
        cam->transform->SetPosition(Vector3(0, 0, -10));
        camera = cam->AddComponent<Camera>();
        Prefab prefab = Resources::LoadTemplate("Prefabs/Weapons/SniperRifle");
        ASSERT_TRUE(prefab);
        GameObject* g = Instantiate(prefab);
        ASSERT_TRUE(g);
        EXPECT_FALSE(g->activeSelf()) << "put away until taken up";
        rifle = g->GetComponent<Weapons::SniperRifle>();
        ASSERT_TRUE(rifle);
        game->sniperRifle = rifle;
        // A bare in-game panel: shown and hidden as the rules say (its unset widgets only log).
        GameObject* hud = GameObject::Create("InGamePanel");
        game->inGamePanel = hud->AddComponent<Panel::InGamePanel>();

        ASSERT_NE(Play(1), nullptr);  // maxShoot 3, two enemies at x 3 and 4, three hostages, the hero at 0
        // The fixture's figures carry no colliders of their own: give each a body box the ray can meet.
        for (Characters::Character* c : Figures()) c->gameObject->AddComponent<BoxCollider>()->size = Vector3(0.8f, 1.6f, 1);
        GlobalVariable::GameData.SniperRifleSlot = 3;
    }
    void TearDown() override {
        ColliderPointer::Reset();
        Input::Reset();
        Audio::Shutdown();
        RulesWorld::TearDown();
        Physics::Reset();
    }

    // A sound manager whose clip for each effect is named after it.
    void MakeSoundManager() {
        GameObject* go = GameObject::Create("SoundManager");
        go->SetActive(false);
        auto* source = GameObject::Create("Sfx", go->transform)->AddComponent<AudioSource>();
        auto* sound = go->AddComponent<Manager::SoundManager>();
        sound->sfxAudioSource = source;
        auto data = std::make_shared<Manager::SoundData>();
        for (const auto& [sfx, name] : EnumNames::kSfx)
            data->sfxData.push_back({sfx, AudioClip::Create(std::string(name), 1000, 1, std::vector<int16_t>(50, 10))});
        sound->soundData = data;
        go->SetActive(true);
    }
    int Played(Sfx sfx) const {
        int n = 0;
        for (const auto& r : audio->plays()) n += r.clip == ToString(sfx);
        return n;
    }
    std::vector<Characters::Character*> Figures() const {
        std::vector<Characters::Character*> out{levels->currentHero.Get()};
        for (auto& e : levels->currentEnemies) out.push_back(e.Get());
        for (auto& h : levels->currentHostages) out.push_back(h.Get());
        return out;
    }
    Vector2 Screen(Vector2 world) const {
        const Vector3 s = camera->WorldToScreenPoint(Vector3(world.x, world.y, 0));
        return Vector2(s.x, s.y);
    }
    void Pointer(PointerPhase phase, Vector2 world) {
        Input::QueuePointer(phase, Screen(world));
        Step();
    }
    // Takes the rifle up, puts the scope over `at` and fires without dragging.
    void FireAt(Vector2 at) {
        game->UseSniperRifle();
        ASSERT_TRUE(rifle->active);
        rifle->transform->SetPosition(Vector3(at.x, at.y, Weapons::SniperRifle::kScopeZ));
        Pointer(PointerPhase::Down, at);
        Pointer(PointerPhase::Up, at);
    }
    void SpendShots() {
        for (int i = 0; i < 3; ++i) game->AddShootCount();
    }
    static int Lines(const LogCapture& log, const std::string& text) {
        int n = 0;
        for (const auto& line : log.lines()) n += line.level == LogLevel::Log && line.text == text;
        return n;
    }

    Camera* camera = nullptr;
    Weapons::SniperRifle* rifle = nullptr;
    NullAudioBackend* audio = nullptr;
};

TEST_F(SniperRifleTest, TakingTheRifleUpSpendsARifleShotZoomsInHidesThePanelsAndTurnsAimingOff) {
    game->ShowInGamePanel(false);
    game->sniperRiflePanel->Show();
    game->UseSniperRifle();
    EXPECT_FALSE(game->inGamePanel->gameObject->activeSelf());
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 2);
    EXPECT_EQ(camera->orthographicSize, 6.0f);
    EXPECT_TRUE(rifle->gameObject->activeSelf());
    EXPECT_TRUE(rifle->active);
    EXPECT_EQ(rifle->transform->position(), Vector3(0, 0, -5));
    EXPECT_FALSE(aim->active);
    EXPECT_EQ(Played(Sfx::SniperLoad), 1);
    EXPECT_TRUE(Shown(game->sniperRiflePanel)) << "taking it up does not close the rifle panel";
    EXPECT_EQ(game->shootCount, 0u);

    // Without rifle shots, without the rifle, or once the attempt is over, nothing is taken up.
    rifle->active = false;
    rifle->gameObject->SetActive(false);
    struct Case {
        const char* what;
        int slots;
        bool withRifle, finished;
    };
    for (const Case& c : {Case{"no rifle shots", 0, true, false}, Case{"no rifle in the scene", 3, false, false},
                          Case{"the attempt is over", 3, true, true}}) {
        SCOPED_TRACE(c.what);
        GlobalVariable::GameData.SniperRifleSlot = c.slots;
        game->sniperRifle = c.withRifle ? rifle : nullptr;
        game->finishLevel = c.finished;
        game->UseSniperRifle();
        EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, c.slots);
        EXPECT_FALSE(rifle->gameObject->activeSelf());
        EXPECT_EQ(Played(Sfx::SniperLoad), 1);
    }
}

TEST_F(SniperRifleTest, TheDragMovesScopeAndCameraByTheOffsetOfThePressAndReleaseFiresOnce) {
    game->UseSniperRifle();
    // Press anywhere on the scope's wide collider: the scope keeps its offset from the finger.
    Pointer(PointerPhase::Down, {1, 1});
    EXPECT_EQ(rifle->transform->position(), Vector3(0, 0, -5)) << "a press alone moves nothing";
    Pointer(PointerPhase::Move, {2, 0.5f});
    const Vector3 at = rifle->transform->position();
    EXPECT_NEAR(at.x, 1.0f, 1e-3f);
    EXPECT_NEAR(at.y, -0.5f, 1e-3f);
    EXPECT_EQ(at.z, -5.0f);
    const Vector3 cam = camera->transform->position();
    EXPECT_NEAR(cam.x, 1.0f, 1e-3f);
    EXPECT_NEAR(cam.y, -0.5f, 1e-3f);
    EXPECT_EQ(cam.z, -10.0f);
    // Drag the scope onto the enemy at (3, -2.5): the finger goes to (4, -1.5), but the camera moved, so
    // the point is converted through it again.
    Pointer(PointerPhase::Move, {4, -1.5f});
    EXPECT_NEAR(rifle->transform->position().x, 3.0f, 0.05f);
    LogCapture log;
    Pointer(PointerPhase::Up, {4, -1.5f});
    EXPECT_EQ(Lines(log, "Shoot"), 1);
    EXPECT_FALSE(rifle->active);
    EXPECT_TRUE(EnemyAt(0)->isDead);
    EXPECT_EQ(Played(Sfx::SniperShoot), 1);
    // A second press and release while the scope is still shown fires nothing.
    Pointer(PointerPhase::Down, {0, 0});
    Pointer(PointerPhase::Up, {0, 0});
    EXPECT_EQ(Lines(log, "Shoot"), 1);
}

TEST_F(SniperRifleTest, WhatTheShotMeets) {
    struct Case {
        const char* what;
        Vector2 at;
        bool deadAlready, tnt, figureInBlast;
        bool kills, missLine;
    };
    const Case cases[] = {
        {"a living enemy", {3, -2.5f}, false, false, false, true, false},
        {"a dead enemy", {3, -2.5f}, true, false, false, false, true},
        {"nothing", {0, 3}, false, false, false, false, true},
        {"an explosive block with figures in its blast", {3.5f, 0}, false, true, true, true, false},
        {"an explosive block with nobody in its blast", {-1, 5}, false, true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->SelectLevel(1);  // the same level, restarted: fresh figures
        Step(2);
        for (Characters::Character* f : Figures()) f->gameObject->AddComponent<BoxCollider>()->size = Vector3(0.8f, 1.6f, 1);
        Blocks::TNTBlock* tnt = nullptr;
        if (c.tnt) {
            GameObject* g = GameObject::Create("TNT");
            g->tag = "TNTBlock";
            g->transform->SetPosition(Vector3(c.at.x, c.at.y, 0));
            g->AddComponent<BoxCollider>();
            tnt = g->AddComponent<Blocks::TNTBlock>();
            tnt->radius = c.figureInBlast ? 2 : 1;
        }
        if (c.deadAlready) EnemyAt(0)->isDead = true;
        GlobalVariable::GameData.SniperRifleSlot = 1;
        const uint32_t shots = game->shootCount, misses = game->missingShootCount;
        LogCapture log;
        FireAt(c.at);
        EXPECT_EQ(Lines(log, "Shoot"), 1);
        EXPECT_EQ(Lines(log, "SniperRifle miss shoot"), c.missLine ? 1 : 0);
        EXPECT_EQ(log.Count(LogLevel::Log, "OnKill") > 0, c.kills);
        if (c.kills && !c.tnt) {
            EXPECT_TRUE(EnemyAt(0)->killedByPowerItem);
            EXPECT_TRUE(EnemyAt(0)->RagDollOn);
        }
        if (tnt) {
            EXPECT_TRUE(tnt->explode) << "set off at once";
        }
        EXPECT_EQ(game->shootCount, shots) << "a rifle shot is no projectile";
        EXPECT_EQ(game->missingShootCount, misses) << "and no miss";
        EXPECT_FALSE(rifle->active);
        EXPECT_TRUE(rifle->gameObject->activeSelf()) << "shown for a second after the shot";
        Step(Frames(1.0) + 1);
    }
}

TEST_F(SniperRifleTest, OneSecondAfterTheShotTheRifleGoesAwayAndAimingResumesUnlessTheAttemptEnded) {
    struct Case {
        const char* what;
        Vector2 at;
        bool lastEnemyFirst;
        const char* outcome;
        bool aimingAfter;
    };
    const Case cases[] = {
        {"the last enemy killed", {4, -2.5f}, true, "win", true},
        {"a hostage killed", {-3, -2.5f}, false, "lose", false},
        {"the hero killed", {0, -2.5f}, false, "lose", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->SelectLevel(1);
        Step(2);
        for (Characters::Character* f : Figures()) f->gameObject->AddComponent<BoxCollider>()->size = Vector3(0.8f, 1.6f, 1);
        if (c.lastEnemyFirst) Kill(EnemyAt(0));
        Step(Frames(3.0));
        ASSERT_FALSE(game->finishLevel);
        GlobalVariable::GameData.SniperRifleSlot = 1;
        FireAt(c.at);
        const bool lost = std::string(c.outcome) == "lose";
        if (lost) {
            EXPECT_STREQ(game->outcome(), "lose") << "at once";
            EXPECT_FALSE(rifle->gameObject->activeSelf()) << "a loss puts the rifle away at once";
            EXPECT_EQ(camera->orthographicSize, 7.0f);
        }
        Step(Frames(0.9));
        EXPECT_EQ(rifle->gameObject->activeSelf(), !lost) << "shown for a second";
        EXPECT_FALSE(game->inGamePanel->gameObject->activeSelf());
        Step(Frames(0.2));
        EXPECT_FALSE(rifle->gameObject->activeSelf());
        EXPECT_EQ(camera->orthographicSize, 7.0f);
        EXPECT_EQ(aim->active, c.aimingAfter);
        EXPECT_EQ(game->inGamePanel->gameObject->activeSelf(), c.aimingAfter);
        Step(Frames(1.0));
        EXPECT_STREQ(game->outcome(), c.outcome) << "the win comes two seconds after the death";
        EXPECT_EQ(game->shootCount, 0u);
        if (std::string(c.outcome) == "win") {
            EXPECT_EQ(game->stars(), 3) << "a level won by the rifle alone";
        }
    }
}

TEST_F(SniperRifleTest, AWinWhileTheRifleIsUpPutsItAwayAtOnce) {
    Kill(EnemyAt(0));
    game->UseSniperRifle();
    game->sniperRiflePanel->Show();
    Kill(EnemyAt(1));  // the last enemy, by some other hand, while the scope is up
    Step(Frames(2.0));
    EXPECT_STREQ(game->outcome(), "win");
    EXPECT_FALSE(rifle->gameObject->activeSelf());
    EXPECT_FALSE(rifle->active);
    EXPECT_FALSE(Shown(game->sniperRiflePanel));
    EXPECT_EQ(camera->orthographicSize, 7.0f);
    EXPECT_FALSE(aim->active);
}

// After the shots ran out, a rifle shot that leaves enemies alive is followed by the check a last miss
// starts; the panel opened after the shots ran out holds the grace off only until the rifle goes away.
TEST_F(SniperRifleTest, ARifleShotAfterTheShotsRanOutEndsTheAttemptUnlessThePanelIsOpenedAgain) {
    struct Case {
        const char* what;
        Vector2 at;
        bool reopen;
        const char* outcome;  // "" while the attempt goes on
    };
    const Case cases[] = {
        {"a miss", {0, 3}, false, "lose"},
        {"an enemy that is not the last", {3, -2.5f}, false, "lose"},
        {"the last enemy", {4, -2.5f}, false, "win"},
        {"a miss, then the panel opened again", {0, 3}, true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        game->SelectLevel(1);
        Step(2);
        for (Characters::Character* f : Figures()) f->gameObject->AddComponent<BoxCollider>()->size = Vector3(0.8f, 1.6f, 1);
        if (std::string(c.outcome) == "win") Kill(EnemyAt(0));
        GlobalVariable::GameData.SniperRifleSlot = 1;
        SpendShots();
        game->OnMissingShoot();  // the last projectile missed: the check and then the grace start
        game->ShowSniperRiflePanel();
        ASSERT_TRUE(game->usingSniperRifleAfterOutOfShoot());
        Step(Frames(6.0));
        ASSERT_FALSE(game->finishLevel) << "the open panel holds the grace off";
        game->sniperRiflePanel->Hide();  // the panel's use button closes it
        LogCapture log;
        FireAt(c.at);
        Step(Frames(1.0));
        EXPECT_FALSE(game->usingSniperRifleAfterOutOfShoot()) << "cleared when the rifle is put away";
        if (c.reopen) game->ShowSniperRiflePanel();
        Step(Frames(5.0));
        EXPECT_STREQ(game->outcome(), c.outcome);
        EXPECT_EQ(game->shootCount, 3u);
        EXPECT_EQ(game->missingShootCount, 1u);
        if (std::string(c.outcome) == "lose") {
            EXPECT_EQ(Lines(log, " WaitUseSniperRifleAndLose: Set Lose"), 1);
        }
        game->HideSniperRiflePanel();
    }
}

TEST_F(SniperRifleTest, ARifleShotWhileShotsRemainStartsNoCheck) {
    game->AddShootCount();
    LogCapture log;
    FireAt({0, 3});
    Step(Frames(1.1));
    EXPECT_TRUE(aim->active);
    FireAt({3, -2.5f});
    EXPECT_TRUE(EnemyAt(0)->isDead);
    Step(Frames(6.0));
    EXPECT_EQ(log.Count(LogLevel::Log, "Check Win Or Lose"), 0);
    EXPECT_FALSE(game->finishLevel);
    EXPECT_TRUE(aim->active);
    EXPECT_EQ(GlobalVariable::GameData.SniperRifleSlot, 1);
}

}  // namespace
}  // namespace rulestest
