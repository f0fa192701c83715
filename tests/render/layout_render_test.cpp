// The game's screens at four window shapes — 9:16, 9:19.5, 3:4 and a landscape 16:9 window — run in
// this process through the game's own start-up, drawn offscreen, the window resized between frames as
// a player would resize it: the home screen, a level with its in-game panel, and the finish panel's win
// and lose views. At every shape each button that can be pressed lies wholly inside the picture's frame,
// none lies over another, none under the medium rectangle while it shows, and a level's figures are in
// view. With LAYOUT_SHOTS_DIR set, a screenshot of each screen at each shape is written there.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/app/App.h"
#include "engine/base/FrameHooks.h"
#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/RectTransform.h"
#include "frontend/home/HomeManager.h"
#include "frontend/panels/FinishGamePanel.h"
#include "frontend/panels/InGamePanel.h"
#include "game/EngineSetup.h"
#include "game/LevelHarness.h"
#include "game/Registration.h"
#include "level/GameManager.h"
#include "level/LevelManager.h"
#include "level/characters/Enemy.h"
#include "level/characters/Hero.h"
#include "sdk/AdsOverlayView.h"
#include "sdk/Sdks.h"

namespace fs = std::filesystem;
using engine::Rect;

namespace {

struct Shape {
    const char* name;
    int width, height;
};
const Shape kShapes[] = {{"9x16", 1080, 1920}, {"9x19.5", 1080, 2340}, {"3x4", 1200, 1600}, {"16x9", 1920, 1080}};

Rect ToRect(const engine::ScreenRect& r) { return Rect(r.x, r.y, r.width, r.height); }
bool Inside(const Rect& inner, const Rect& outer) {
    const float e = 0.5f;
    return inner.xMin() >= outer.xMin() - e && inner.yMin() >= outer.yMin() - e && inner.xMax() <= outer.xMax() + e &&
           inner.yMax() <= outer.yMax() + e;
}
bool Overlap(const Rect& a, const Rect& b) {
    const float e = 0.5f;
    return a.xMin() < b.xMax() - e && b.xMin() < a.xMax() - e && a.yMin() < b.yMax() - e && b.yMin() < a.yMax() - e;
}
std::string Str(const Rect& r) {
    return "(" + std::to_string(int(r.x)) + "," + std::to_string(int(r.y)) + " " + std::to_string(int(r.width)) + "x" +
           std::to_string(int(r.height)) + ")";
}
std::string PathOf(const engine::GameObject* g) {
    std::string p = g->name;
    for (const engine::GameObject* q = g->parentObject(); q; q = q->parentObject()) p = q->name + "/" + p;
    return p;
}

class LayoutRenderTest : public ::testing::Test {
protected:
    fs::path dir;
    std::string shots;

    void SetUp() override {
        dir = fs::temp_directory_path() / ("layout_render_" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        if (const char* d = std::getenv("LAYOUT_SHOTS_DIR")) shots = d;
    }
    void TearDown() override {
        engine::App::Shutdown();
        fs::remove_all(dir);
    }

    static void Frames(int n) {
        for (int i = 0; i < n; ++i) engine::App::Frame(1.0 / 60.0);
    }
    void Shot(const std::string& screen, const Shape& s) {
        if (shots.empty()) return;
        engine::Render::RequestScreenshot(shots + "/" + screen + "_" + s.name + ".png");
        Frames(1);
    }

    // Every button a player can press now, with its rectangle on the screen. A button inside a scroll
    // view (a carousel cell) counts by the view's own rectangle: it may scroll out of view.
    struct Pressable {
        std::string path;
        Rect rect;
    };
    static std::vector<Pressable> Buttons() {
        std::vector<Pressable> out;
        std::vector<const engine::GameObject*> masks;
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
            if (!b->IsInteractable() || !b->gameObject->activeInHierarchy()) continue;
            auto* rt = b->GetComponent<engine::RectTransform>();
            if (!rt) continue;
            const engine::GameObject* mask = nullptr;
            for (const engine::GameObject* p = b->gameObject->parentObject(); p && !mask; p = p->parentObject())
                if (p->GetComponent<engine::ScrollRect>()) mask = p;
            if (mask) {
                if (std::find(masks.begin(), masks.end(), mask) == masks.end()) masks.push_back(mask);
                continue;
            }
            out.push_back({PathOf(b->gameObject), rt->screenRect()});
        }
        for (const engine::GameObject* m : masks)
            out.push_back({PathOf(m) + " (scroll view)", m->GetComponent<engine::RectTransform>()->screenRect()});
        return out;
    }

    // The checks at the current shape; `expect` names buttons that must be among those pressable.
    void CheckButtons(const std::string& screen, const Shape& s, const std::vector<std::string>& expect) {
        const std::string at = screen + " at " + s.name;
        const Rect frame = ToRect(engine::Camera::mainPixelRect());
        EXPECT_TRUE(Inside(frame, Rect(0, 0, float(s.width), float(s.height)))) << at;
        // The frame keeps the portrait shape of 9:19.5 to 9:16 and fills the window's height or width.
        const float shape = frame.width / frame.height;
        EXPECT_GE(shape, 9.0f / 19.5f - 0.002f) << at;
        EXPECT_LE(shape, 9.0f / 16.0f + 0.002f) << at;
        EXPECT_TRUE(frame.height == float(s.height) || frame.width == float(s.width)) << at;

        std::optional<Rect> mrec;
        if (auto* ads = engine::FindObjectOfType<sdk::AdsOverlayView>())
            if (auto* m = ads->mrec.Get(); m && m->gameObject->activeInHierarchy()) mrec = m->screenRect();

        const auto buttons = Buttons();
        for (const std::string& name : expect) {
            bool found = false;
            for (auto& b : buttons) found = found || b.path.find(name) != std::string::npos;
            EXPECT_TRUE(found) << at << ": " << name << " is not pressable";
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto& b = buttons[i];
            EXPECT_TRUE(Inside(b.rect, frame)) << at << ": " << b.path << " " << Str(b.rect) << " leaves the frame " << Str(frame);
            // Touch targets of at least 120 reference pixels, 96 where the home layout scales its buttons down.
            EXPECT_GE(std::min(b.rect.width, b.rect.height), 96.0f * frame.width / 1080.0f - 0.5f)
                << at << ": " << b.path << " " << Str(b.rect) << " is too small to press";
            if (mrec) EXPECT_FALSE(Overlap(b.rect, *mrec)) << at << ": " << b.path << " lies under the medium rectangle";
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(b.rect, buttons[j].rect)) << at << ": " << b.path << " " << Str(b.rect) << " and "
                                                                << buttons[j].path << " " << Str(buttons[j].rect);
        }
    }
};

TEST_F(LayoutRenderTest, EveryScreenKeepsItsButtonsInTheFrameApartAndPressableAtFourShapes) {
    std::string error;
    auto options = engine::Options::Parse({"--headless", "--seed", "1", "--data-dir", (dir / "data").string(),
                                           "--screenshot", (dir / "last.png").string()},
                                          error);
    ASSERT_TRUE(options) << error;
    RegisterGameTypes();
    ASSERT_TRUE(engine::App::Init(*options, error)) << error;
    InstallEngineServices(*options);
    sdk::Sdks::InstallLocal(sdk::SdkSettings::Load(engine::App::GameAssetsDir(), options->assets));
    engine::AddFrameHook(engine::FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
    sdk::AdsOverlayView::Create();
    ASSERT_TRUE(engine::SceneManager::LoadSceneNow("Loading"));

    engine::Screen::SetSize(1080, 1920);
    Frames(330);  // the loading screen, then the home screen with its start-up done
    ASSERT_NE(Manager::HomeManager::Instance.Get(), nullptr);
    for (const Shape& s : kShapes) {
        engine::Screen::SetSize(s.width, s.height);
        Frames(2);
        CheckButtons("home", s, {"PlayButton", "LevelButton", "SettingsButton", "NextHeroButton", "ScrollView"});
        Shot("home", s);
    }

    // PLAY, as a player presses it: the level transition, then the level.
    engine::Screen::SetSize(1080, 1920);
    Manager::HomeManager::Instance->playButton->onClick.Invoke();
    Frames(240);
    auto* level = Manager::LevelManager::Instance.Get();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->currentHero.Get(), nullptr) << "a level is up";
    for (const Shape& s : kShapes) {
        engine::Screen::SetSize(s.width, s.height);
        Frames(2);
        CheckButtons("level", s, {"SettingsButton", "SkipLevelByAdsButton", "AddWeaponSlotsByAdsButton", "Rifle"});
        // The whole play area: every figure of the level is in the camera's view.
        engine::Camera* cam = engine::Camera::main();
        ASSERT_NE(cam, nullptr);
        const Rect frame = ToRect(cam->pixelRect());
        std::vector<engine::Vector3> figures{level->currentHero->transform->position()};
        for (auto& e : level->currentEnemies)
            if (e) figures.push_back(e->transform->position());
        for (const engine::Vector3& p : figures) {
            const engine::Vector3 sp = cam->WorldToScreenPoint(p);
            EXPECT_TRUE(frame.Contains({sp.x, sp.y})) << "level at " << s.name << ": a figure at " << p.x << "," << p.y;
        }
        Shot("level", s);
    }

    // The finish panel's win view, its buttons shown after the stars, and the medium rectangle up.
    auto* finish = Manager::GameManager::Instance->finishGamePanel.Get();
    ASSERT_NE(finish, nullptr);
    engine::Screen::SetSize(1080, 1920);
    // As a win opens it: the in-game panel goes, the finish panel reveals three stars.
    Manager::GameManager::Instance->inGamePanel->Hide();
    auto reveal = finish->SetRewardByStars(3);
    Frames(120);
    auto* ads = engine::FindObjectOfType<sdk::AdsOverlayView>();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->mrec && ads->mrec->gameObject->activeInHierarchy()) << "the medium rectangle shows over the finish panel";
    for (const Shape& s : kShapes) {
        engine::Screen::SetSize(s.width, s.height);
        Frames(2);
        CheckButtons("win", s, {"WinButtonGroups/HomeButton", "WinButtonGroups/NextButton", "WatchAdsButton"});
        Shot("win", s);
    }

    // The lose view with its skip offer; its HOME comes two seconds later.
    engine::Screen::SetSize(1080, 1920);
    finish->ShowLoseMenu(true);
    Frames(150);
    for (const Shape& s : kShapes) {
        engine::Screen::SetSize(s.width, s.height);
        Frames(2);
        CheckButtons("lose", s, {"Lose/RetryButton", "Lose/SkipButton", "Lose/HomeButton"});
        Shot("lose", s);
    }
}

}  // namespace
