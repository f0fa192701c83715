// A retry through a full-screen advertisement, played as in the window: the real main scene and frame
// loop, frames of uneven length from a window-like clock, pointer presses on the real buttons, and the
// test advertisement closed by its close button (it does not close itself in a window). The level that
// comes back must be the level as authored: figures standing, and a straight throw wins it.
#include <gtest/gtest.h>

#include <algorithm>

#include "engine/anim/Anim.h"
#include "engine/input/Input.h"
#include "engine/physics/Physics.h"
#include "engine/tween/Tweens.h"
#include "engine/ui/ColliderPointer.h"
#include "engine/ui/Ui.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/device/Screen.h"
#include "frontend/panels/GameManagerButton.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/characters/Character.h"
#include "level/fixtures/rules/RulesWorld.h"
#include "sdk/AdsOverlayView.h"

namespace rulestest {
namespace {

using engine::Input;
using engine::PointerPhase;
using engine::Vector2;

// Frame times as a window under load gives them: 12.5 to 20.8 ms, never the same twice running.
double WindowFrame(int i) { return (1.0 / 60.0) * (0.75 + 0.5 * ((i * 7) % 10) / 10.0); }

class RetryThroughAdTest : public RulesWorld {
protected:
    void SetUp() override {
        RulesWorld::SetUp();
        engine::SceneManager::ResetAll();
        engine::Resources::SetRoots({GAME_ASSETS_DIR, GAME_GENERATED_DIR});  // the game's own content only
        static const bool registered = [] {
            RegisterGameTypes();
            return true;
        }();
        (void)registered;
        engine::Physics::Install();
        engine::Physics::Reset();
        engine::Tweens::Install();
        engine::Anim::Install();
        engine::ColliderPointer::Install();
        Input::Reset();
        Input::Install();
        engine::Ui::Reset();
        engine::Ui::Install();
        engine::Screen::SetSize(540, 960);
        tick_ = engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
        ads_ = sdk::Sdks::localAds();
        ASSERT_NE(ads_, nullptr);
        ads_->SetAutoClose(false);  // as in a window: only the close button closes it
        ASSERT_NE(sdk::AdsOverlayView::Create(), nullptr);
    }
    void TearDown() override {
        engine::RemoveFrameHook(tick_);
        engine::Ui::Reset();
        Input::Reset();
        RulesWorld::TearDown();
    }

    void Frames(double seconds) {
        for (double t = 0; t < seconds;) {
            const double dt = WindowFrame(frame_++);
            engine::App::Frame(dt);
            t += dt;
        }
    }
    static Vector2 ScreenOf(Vector2 world) {
        engine::Camera* cam = engine::Camera::main();
        const engine::Vector3 s = cam->WorldToScreenPoint(engine::Vector3(world.x, world.y, 0));
        return {s.x, s.y};
    }
    void Drag(Vector2 from, Vector2 to) {
        Input::QueuePointer(PointerPhase::Down, ScreenOf(from));
        Frames(0.1);
        for (int i = 1; i <= 6; ++i) {
            Input::QueuePointer(PointerPhase::Move, ScreenOf(from + (to - from) * (i / 6.0f)));
            Frames(0.05);
        }
        Frames(0.4);
        Input::QueuePointer(PointerPhase::Up, ScreenOf(to));
    }
    void Press(engine::Component* c) {
        const engine::Rect r = c->GetComponent<engine::RectTransform>()->screenRect();
        const Vector2 at{r.x + r.width / 2, r.y + r.height / 2};
        Input::QueuePointer(PointerPhase::Down, at);
        Frames(0.05);
        Input::QueuePointer(PointerPhase::Up, at);
        Frames(0.02);
    }
    static Panel::GameManagerButton* ShownButton(const std::string& action) {
        for (auto* b : engine::FindObjectsOfType<Panel::GameManagerButton>())
            if (b->action == action && b->gameObject->activeInHierarchy()) return b;
        return nullptr;
    }

    engine::HookId tick_{};
    sdk::LocalAdsSdk* ads_ = nullptr;
    int frame_ = 0;
};

TEST_F(RetryThroughAdTest, TheLevelComesBackStandingAndAStraightThrowWinsIt) {
    engine::LogCapture log;
    LevelHarness::Start(Hero::Duskhand, 2);
    Frames(2.0);  // the level is up and the interstitial has loaded
    Manager::GameManager* gm = Manager::GameManager::Instance.Get();
    Manager::LevelManager* lm = Manager::LevelManager::Instance.Get();
    ASSERT_TRUE(gm && lm && lm->HasLevel());
    ASSERT_TRUE(ads_->IsInterstitialReady(MAXAdsManager::ad_id_interstitial));

    for (int i = 0; i < 3; ++i) {  // three throws into the sky
        Drag({-0.3f, -1.6f}, {-2.2f, 6.0f});
        Frames(2.5);
    }
    Frames(7.0);
    ASSERT_STREQ(gm->outcome(), "lose");

    Panel::GameManagerButton* retry = ShownButton("Retry");
    ASSERT_NE(retry, nullptr) << "the lose view offers RETRY";
    Press(retry);
    ASSERT_TRUE(ads_->overlay().fullscreen.shown) << "a retry shows the interstitial";
    Frames(1.5);
    auto* overlay = engine::FindObjectOfType<sdk::AdsOverlayView>();
    ASSERT_TRUE(overlay && overlay->closeButton);
    Press(overlay->closeButton.Get());
    ASSERT_FALSE(ads_->overlay().fullscreen.shown);

    Frames(2.5);
    ASSERT_EQ(lm->currentEnemies.size(), 2u);
    std::vector<Characters::Character*> figures{lm->currentHero.Get()};
    for (auto& e : lm->currentEnemies) figures.push_back(e.Get());
    for (Characters::Character* c : figures) {
        ASSERT_NE(c, nullptr);
        SCOPED_TRACE(c->gameObject->name);
        EXPECT_FALSE(c->isDead);
        EXPECT_FALSE(c->RagDollOn) << "the figure crumpled after the retry";
        EXPECT_NEAR(c->transform->position().y, -2.5f, 0.05f) << "the figure stands where the level puts it";
    }

    const size_t before = log.lines().size();
    Drag({-0.3f, -1.6f}, {2.8f, -1.6f});  // straight at the enemies
    Frames(4.0);
    EXPECT_STREQ(gm->outcome(), "win");
    for (size_t i = before; i < log.lines().size(); ++i) EXPECT_NE(log.lines()[i].text, "OnKillHero");
}

}  // namespace
}  // namespace rulestest
