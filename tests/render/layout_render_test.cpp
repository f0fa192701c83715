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
#include "engine/ui/Ui.h"
#include "frontend/home/HomeManager.h"
#include "frontend/home/LevelPanel.h"
#include "frontend/panels/SettingPanel.h"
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
// Windows of a 360-dp phone's size at the desktop's 160 dpi, so advertisement views are as large
// against the frame as on the narrowest phone.
const Shape kShapes[] = {{"9x16", 360, 640}, {"9x19.5", 360, 780}, {"3x4", 480, 640}, {"16x9", 1138, 640}};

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

    // Whether a press at p lands on g: the topmost raycast target there is g or inside it.
    static bool PressLands(engine::Vector2 p, const engine::GameObject* g) {
        for (const engine::GameObject* hit = engine::Ui::Raycast(p); hit; hit = hit->parentObject())
            if (hit == g) return true;
        return false;
    }
    // Points a finger would press: the centre and near each corner (inside the rounded corners).
    static std::vector<engine::Vector2> PressPoints(const Rect& r) {
        const float ix = r.width * 0.15f, iy = r.height * 0.15f;
        return {r.center(), {r.xMin() + ix, r.yMin() + iy}, {r.xMax() - ix, r.yMin() + iy}, {r.xMin() + ix, r.yMax() - iy},
                {r.xMax() - ix, r.yMax() - iy}};
    }

    // Every button of the screen on show, with its rectangle: each active, interactable button whose
    // centre takes a press (one behind a panel's backdrop belongs to another screen). Cells of a
    // scroll view (carousel skins, level cells) count by the view's own rectangle, since they scroll.
    struct Pressable {
        std::string path;
        Rect rect;
        const engine::GameObject* object;
    };
    static std::vector<Pressable> Buttons() {
        std::vector<Pressable> out;
        std::vector<const engine::GameObject*> views;
        for (engine::Button* b : engine::FindObjectsOfType<engine::Button>()) {
            if (!b->IsInteractable() || !b->gameObject->activeInHierarchy()) continue;
            auto* rt = b->GetComponent<engine::RectTransform>();
            if (!rt) continue;
            const engine::GameObject* view = nullptr;
            for (const engine::GameObject* p = b->gameObject->parentObject(); p && !view; p = p->parentObject())
                if (p->GetComponent<engine::ScrollRect>()) view = p;
            if (view) {
                if (std::find(views.begin(), views.end(), view) == views.end() &&
                    PressLands(view->GetComponent<engine::RectTransform>()->screenRect().center(), view))
                    views.push_back(view);
                continue;
            }
            if (PressLands(rt->screenRect().center(), b->gameObject)) out.push_back({PathOf(b->gameObject), rt->screenRect(), b->gameObject});
        }
        for (const engine::GameObject* v : views)
            out.push_back({PathOf(v) + " (scroll view)", v->GetComponent<engine::RectTransform>()->screenRect(), v});
        return out;
    }

    // The checks at the current shape; `expect` names buttons that must be among those pressable.
    void CheckButtons(const std::string& screen, const Shape& s, const std::vector<std::string>& expect) {
        const std::string at = screen + " at " + s.name;
        const Rect frame = ToRect(engine::Camera::mainPixelRect());
        EXPECT_TRUE(Inside(frame, Rect(0, 0, float(s.width), float(s.height)))) << at;
        // The frame keeps the portrait shape of 9:19.5 to 9:16 and fills the window's height or width.
        const float shape = frame.width / frame.height;
        EXPECT_GE(shape, 9.0f / 19.5f - 0.003f) << at;
        EXPECT_LE(shape, 9.0f / 16.0f + 0.003f) << at;
        EXPECT_TRUE(frame.height == float(s.height) || frame.width == float(s.width)) << at;

        std::optional<Rect> mrec;
        if (auto* ads = engine::FindObjectOfType<sdk::AdsOverlayView>())
            if (auto* m = ads->mrec.Get(); m && m->gameObject->activeInHierarchy()) mrec = m->screenRect();

        const auto buttons = Buttons();
        for (const std::string& name : expect) {
            bool found = false;
            for (auto& b : buttons) found = found || b.path.find(name) != std::string::npos;
            EXPECT_TRUE(found) << at << ": " << name << " cannot be pressed";
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            const auto& b = buttons[i];
            EXPECT_TRUE(Inside(b.rect, frame)) << at << ": " << b.path << " " << Str(b.rect) << " leaves the frame " << Str(frame);
            // Touch targets of at least 120 reference pixels, 96 where the home layout scales its buttons down.
            EXPECT_GE(std::min(b.rect.width, b.rect.height), 96.0f * frame.width / 1080.0f - 0.5f)
                << at << ": " << b.path << " " << Str(b.rect) << " is too small to press";
            for (const engine::Vector2& p : PressPoints(b.rect))
                EXPECT_TRUE(PressLands(p, b.object)) << at << ": a press on " << b.path << " at " << p.x << "," << p.y << " lands elsewhere";
            if (mrec) {
                EXPECT_FALSE(Overlap(b.rect, *mrec)) << at << ": " << b.path << " lies under the medium rectangle " << Str(*mrec);
            }
            for (size_t j = i + 1; j < buttons.size(); ++j)
                EXPECT_FALSE(Overlap(b.rect, buttons[j].rect)) << at << ": " << b.path << " " << Str(b.rect) << " and "
                                                                << buttons[j].path << " " << Str(buttons[j].rect);
        }
    }

    // The checks and a screenshot at every shape, back at 9:16 afterwards.
    void AtEveryShape(const std::string& screen, const std::vector<std::string>& expect) {
        for (const Shape& s : kShapes) {
            engine::Screen::SetSize(s.width, s.height);
            Frames(2);
            CheckButtons(screen, s, expect);
            Shot(screen, s);
        }
        engine::Screen::SetSize(kShapes[0].width, kShapes[0].height);
        Frames(1);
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

    engine::Screen::SetSize(kShapes[0].width, kShapes[0].height);
    Frames(330);  // the loading screen, then the home screen with its start-up done
    auto* home = Manager::HomeManager::Instance.Get();
    ASSERT_NE(home, nullptr);
    AtEveryShape("home", {"PlayButton", "LevelButton", "SettingsButton", "NextHeroButton", "ScrollView"});

    // The home screen's settings: the close-only set.
    home->settingButton->onClick.Invoke();
    Frames(2);
    AtEveryShape("settings_home", {"CloseButton", "MusicRow/Switch", "SoundRow/Switch", "VibrationRow/Switch", "BloodRow/Switch"});
    home->settingPanel->closeButton->onClick.Invoke();

    // The level list over the home screen.
    home->levelButton->onClick.Invoke();
    Frames(30);
    AtEveryShape("levels", {"DuskhandLevelPanel/ScrollView", "DuskhandLevelPanel/Back"});
    home->duskhandLevelPanel->Hide();
    Frames(2);

    // PLAY, as a player presses it: the level transition, then the level.
    home->playButton->onClick.Invoke();
    Frames(240);
    auto* level = Manager::LevelManager::Instance.Get();
    ASSERT_NE(level, nullptr);
    ASSERT_NE(level->currentHero.Get(), nullptr) << "a level is up";
    AtEveryShape("level", {"InGamePanel/SettingsButton", "SkipLevelByAdsButton", "AddWeaponSlotsByAdsButton", "Rifle/"});
    // The whole play area: every figure of the level is in the camera's view at every shape.
    for (const Shape& s : kShapes) {
        engine::Screen::SetSize(s.width, s.height);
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
        // The height the level was built for, and at least the width a tall phone shows.
        EXPECT_NEAR(cam->ScreenToWorldPoint({frame.x, frame.yMax(), 10}).y - cam->ScreenToWorldPoint({frame.x, frame.y, 10}).y, 14.0f, 1e-3f);
        EXPECT_GE(cam->ScreenToWorldPoint({frame.xMax(), frame.y, 10}).x, 3.2f) << s.name;
    }
    engine::Screen::SetSize(kShapes[0].width, kShapes[0].height);

    auto* gm = Manager::GameManager::Instance.Get();
    ASSERT_NE(gm, nullptr);
    // The settings inside a level: resume, home and retry.
    gm->ShowSettingPanel();
    Frames(2);
    AtEveryShape("settings_level", {"ResumeButton", "Card/HomeButton", "Card/RetryButton", "BloodRow/Switch"});
    gm->settingPanel->resumeButton->onClick.Invoke();
    Frames(2);

    // The sniper-rifle panel.
    gm->ShowSniperRiflePanel();
    Frames(2);
    AtEveryShape("rifle", {"SniperRiflePanel/Card/UseButton", "SniperRiflePanel/Card/CloseButton"});
    gm->HideSniperRiflePanel();
    Frames(2);

    // The finish panel's win view, its buttons shown after the stars, and the medium rectangle up.
    auto* finish = gm->finishGamePanel.Get();
    ASSERT_NE(finish, nullptr);
    // As a win opens it: the in-game panel goes, the finish panel reveals three stars.
    gm->inGamePanel->Hide();
    auto reveal = finish->SetRewardByStars(3);
    Frames(120);
    auto* ads = engine::FindObjectOfType<sdk::AdsOverlayView>();
    ASSERT_NE(ads, nullptr);
    ASSERT_TRUE(ads->mrec && ads->mrec->gameObject->activeInHierarchy()) << "the medium rectangle shows over the finish panel";
    AtEveryShape("win", {"WinButtonGroups/HomeButton", "WinButtonGroups/NextButton", "WatchAdsButton"});

    // The lose view with its skip offer; its HOME comes two seconds later.
    finish->ShowLoseMenu(true);
    Frames(150);
    AtEveryShape("lose", {"Lose/RetryButton", "Lose/SkipButton", "Lose/HomeButton"});
}

}  // namespace
