// A shipped level loaded into the shipped main scene through the command-line harness: its hostages
// carry the main scene's help-me sign, shown from their start until their first cry ends, and every
// load (not a restart) puts up the backdrop of the hero's current skin.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/anim/Anim.h"
#include "engine/physics/Physics.h"
#include "engine/render/MeshRenderer.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/Ui.h"
#include "frontend/home/HomeManager.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/BgManager.h"
#include "level/CharacterManager.h"
#include "level/fixtures/rules/RulesWorld.h"

namespace rulestest {
namespace {

using testing_support::Step;

class ShippedLevelTest : public RulesWorld {
protected:
    void SetUp() override {
        RulesWorld::SetUp();
        engine::SceneManager::ResetAll();  // the harness brings the main scene
        engine::Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});
        static const bool registered = [] {
            RegisterGameTypes();
            return true;
        }();
        (void)registered;
        engine::Physics::Reset();
        engine::Physics::Install();
        engine::Tweens::Install();
        engine::Anim::Install();
        engine::Ui::Reset();
        engine::Ui::Install();
    }
    void TearDown() override {
        engine::SceneManager::ResetAll();
        Manager::BgManager::HomeScreenSource = nullptr;
        Manager::BgManager::Instance = nullptr;
        Manager::HomeManager::Instance = nullptr;
        Manager::GameManager::Instance = nullptr;
        Manager::LevelManager::Instance = nullptr;
        Manager::CharacterManager::Instance = nullptr;
        engine::Tweens::Reset();
        engine::Anim::Reset();
        engine::Physics::Reset();
        engine::Ui::Reset();
        RulesWorld::TearDown();
    }

    // Duskhand's level n in the main scene, live with aiming on.
    Manager::LevelManager* Open(int n) {
        LevelHarness::Start(Hero::Duskhand, n);
        Step(2);
        Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
        EXPECT_TRUE(lm && lm->HasLevel());
        return lm && lm->HasLevel() ? lm : nullptr;
    }

    // Names of the switched-on backdrops, "" when every backdrop is off.
    static std::string Backdrops() {
        const Manager::BgManager* bg = Manager::BgManager::Instance.Get();
        if (!bg) return "no background manager";
        std::string on;
        auto look = [&](const engine::Ref<engine::GameObject>& g) {
            if (g && g->activeSelf()) on += (on.empty() ? "" : "+") + g->name;
        };
        for (const auto& g : bg->duskhandBG) look(g);
        for (const auto& g : bg->voltcladBG) look(g);
        look(bg->loomstriderBG);
        return on;
    }
    static void AllBackdropsOff() {
        Manager::BgManager* bg = Manager::BgManager::Instance.Get();
        ASSERT_NE(bg, nullptr);
        for (const auto& g : bg->duskhandBG) g->SetActive(false);
        for (const auto& g : bg->voltcladBG) g->SetActive(false);
        bg->loomstriderBG->SetActive(false);
    }
};

TEST_F(ShippedLevelTest, HostagesWearTheHelpMeSignFacingTheCameraWhicheverWayTheyFace) {
    engine::LogCapture log;
    Manager::LevelManager* lm = Open(14);  // one hostage faces the camera's way, one is turned round
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->currentHostages.size(), 2u);
    for (const auto& ref : lm->currentHostages) {
        Characters::Hostage* h = ref.Get();
        SCOPED_TRACE(h->gameObject->name);
        engine::GameObject* sign = h->helpMeSprite.Get();
        ASSERT_NE(sign, nullptr) << "the main scene names the sign template";
        EXPECT_EQ(sign->name, "HelpMeSign");
        EXPECT_EQ(sign->transform->parent(), h->transform);
        const float yaw = h->transform->eulerAngles().y;
        ASSERT_TRUE(yaw == 0.0f || yaw == 180.0f) << yaw;
        const engine::Vector3 p = sign->transform->localPosition();
        EXPECT_NEAR(p.x, yaw == 0.0f ? -0.03f : 0.03f, 1e-5);
        EXPECT_NEAR(p.y, 0.3f, 1e-5);
        EXPECT_NEAR(p.z, 0.5f, 1e-5);
        // Whichever way the hostage faces, the sign's face is the same in the world: towards the camera.
        const engine::Vector3 forward = sign->transform->rotation() * engine::Vector3(0, 0, 1);
        EXPECT_NEAR(forward.z, 1.0f, 1e-4);
        // Shown from the hostage's start, above its head, in its own colours (not the civilian's).
        EXPECT_TRUE(sign->activeInHierarchy());
        engine::Transform* bubble = sign->transform->Find("Bubble");
        ASSERT_NE(bubble, nullptr);
        EXPECT_GT(bubble->position().y, h->transform->position().y + 1.8f);
        const auto renderers = sign->GetComponentsInChildren<engine::MeshRenderer>();
        EXPECT_GE(renderers.size(), 10u) << "a board and the letters of HELP!";
        for (engine::MeshRenderer* r : renderers) EXPECT_FALSE(r->sharedMaterial && r->sharedMaterial->lit) << r->gameObject->name;
    }
    for (const auto& line : log.lines()) EXPECT_NE(line.level, engine::LogLevel::Error) << line.text;
}

TEST_F(ShippedLevelTest, TheSignGoesWhenTheFirstCryEndsAndComesBackWithEachCry) {
    Manager::LevelManager* lm = Open(5);
    ASSERT_NE(lm, nullptr);
    ASSERT_EQ(lm->currentHostages.size(), 1u);
    Characters::Hostage* h = lm->currentHostages[0].Get();
    engine::GameObject* sign = h->helpMeSprite.Get();
    ASSERT_NE(sign, nullptr);
    ASSERT_TRUE(sign->activeSelf());
    const double startedAt = engine::Time::time();
    double hiddenAt = -1, shownAgainAt = -1;
    for (int i = 0; i < Frames(12) && shownAgainAt < 0; ++i) {
        Step();
        if (hiddenAt < 0 && !sign->activeSelf()) hiddenAt = engine::Time::time() - startedAt;
        else if (hiddenAt >= 0 && sign->activeSelf()) shownAgainAt = engine::Time::time() - startedAt;
    }
    // The first cry comes 2 to 4 s after the start and lasts 1.3 s; the next one 2 to 4 s after that.
    EXPECT_GE(hiddenAt, 2 + 1.3 - 0.05);
    EXPECT_LE(hiddenAt, 4 + 1.3 + 0.05);
    EXPECT_GE(shownAgainAt - hiddenAt, 2 - 0.05);
    EXPECT_LE(shownAgainAt - hiddenAt, 4 + 0.05);
}

TEST_F(ShippedLevelTest, EveryLoadShowsTheBackdropOfTheHerosCurrentSkinAndARestartLeavesItAlone) {
    Manager::LevelManager* lm = Open(2);
    ASSERT_NE(lm, nullptr);
    EXPECT_EQ(Backdrops(), "Duskhand_0");

    // Another level: loaded from the store, backdrop set from the record as it is now.
    Utils::Util::GetCurrentHeroGameData()->CurrentSkinId = 2;
    AllBackdropsOff();
    Manager::GameManager::Instance->SelectLevel(3);
    Step(2);
    ASSERT_EQ(lm->currentLevel->id, 3);
    EXPECT_EQ(Backdrops(), "Duskhand_2");

    // The same level again is a restart from the kept copy: no backdrop change.
    AllBackdropsOff();
    Manager::GameManager::Instance->SelectLevel(3);
    Step(2);
    EXPECT_EQ(Backdrops(), "");
}

}  // namespace
}  // namespace rulestest
