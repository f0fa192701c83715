/*
 * Steps a ShowFPS component through frames of chosen length and checks its counters and the text
 * commands that reach a recording renderer. The fixture installs the UI with that renderer, fixes
 * the screen size and creates the component; Run then advances time and hands back the last
 * frame's texts. Frame lengths are picked so that it is known exactly when a one-second interval
 * completes.
 */
#include <gtest/gtest.h>

#include "core/ShowFPS.h"
#include "engine/device/Screen.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Registry.h"
#include "engine/scene/SceneManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RecordingUiRenderer.h"
#include "engine/ui/Text.h"
#include "engine/ui/Ui.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

struct ShowFpsTest : testing_support::WorldTest {
    RecordingUiRenderer rec;
    Utils::ShowFPS* fps = nullptr;

    void SetUp() override {
        WorldTest::SetUp();
        Ui::Reset();
        Ui::Install();
        Ui::SetRenderer(&rec);
        Screen::SetSize(1080, 1920);
        fps = GameObject::Create("FPS")->AddComponent<Utils::ShowFPS>();
    }
    void TearDown() override {
        // The Ui was given a pointer to rec, so it is reset while rec still exists.
        Ui::Reset();
        WorldTest::TearDown();
    }
    // Steps frames of one length and returns what the last one drew.
    std::vector<const RecordingUiRenderer::Command*> Run(int frames, double dt) {
        for (int i = 0; i < frames; ++i) {
            // Clearing before each step leaves only the last frame's commands. The returned
            // pointers refer to rec's commands, so read them before the next Run.
            rec.Clear();
            Step(1, dt);
        }
        return rec.Texts();
    }
};

TEST_F(ShowFpsTest, NothingIsDrawnBeforeTheFirstCompleteInterval) {
    // 29 frames of 1/30 s stop one frame short of a second, so the frames are counted but no rate
    // exists yet.
    auto texts = Run(29, 1.0 / 30.0);
    EXPECT_EQ(fps->fps, 0);
    EXPECT_EQ(fps->frames, 29);
    EXPECT_TRUE(texts.empty());
}

TEST_F(ShowFpsTest, ThirtyFramesOfAThirtiethCompleteAnIntervalAndDrawAnOutlinedThirty) {
    auto texts = Run(30, 1.0 / 30.0);
    EXPECT_NEAR(fps->fps, 30, 1e-3f);
    EXPECT_EQ(fps->frames, 0);
    EXPECT_EQ(fps->counter, 0);
    ASSERT_EQ(texts.size(), 5u);
    // The screen narrowed by 15 on every side, then four black copies one pixel right, left, down, up.
    const Rect base(15, 15, 1080 - 30, 1920 - 30);
    // The unmoved white text comes last so that it lies on top of the black copies.
    const Vector2 moves[] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}, {0, 0}};
    for (int i = 0; i < 5; ++i) {
        const TextDraw& t = texts[i]->text;
        EXPECT_EQ(t.text, "FPS: 30");
        EXPECT_EQ(t.rect, Rect(base.x + moves[i].x, base.y + moves[i].y, base.width, base.height)) << i;
        EXPECT_EQ(t.color, i < 4 ? Color(0, 0, 0, 1) : Color(1, 1, 1, 1)) << i;
        EXPECT_EQ(t.pixelSize, 50) << "the outline is the text's size";
        EXPECT_TRUE(t.bold);
        EXPECT_TRUE(t.wrap);
        EXPECT_EQ(t.anchor, TextAnchor::UpperCenter);
    }
    // The figure stays until the next interval completes.
    // (Sixty-fourths add up to exactly 1 s in single precision.)
    texts = Run(63, 1.0 / 64.0);
    // 63/64 s is still short of the interval, so the old figure remains. One more frame makes 64
    // frames in exactly 1 s.
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4]->text.text, "FPS: 30");
    texts = Run(1, 1.0 / 64.0);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[4]->text.text, "FPS: 64");
}

TEST_F(ShowFpsTest, ALongFrameCompletesAnIntervalAloneAndShowsItsRoundedRate) {
    // One frame in 4 s is a rate of 0.25, which the text rounds to 0.
    auto texts = Run(1, 4.0);
    EXPECT_FLOAT_EQ(fps->fps, 0.25f);
    ASSERT_EQ(texts.size(), 5u) << "a rate above 0 is drawn";
    EXPECT_EQ(texts[4]->text.text, "FPS: 0");
}

TEST_F(ShowFpsTest, FollowsGameTimeAndDrawsNothingWhileSwitchedOff) {
    Time::SetTimeScale(0.5f);
    // 32 frames of 1/32 s at half speed add up to 0.5 s of game time. The next 32 complete the
    // second, and 64 frames divided by 1 s give 64, twice the unscaled rate.
    Run(32, 1.0 / 32.0);
    EXPECT_EQ(fps->fps, 0) << "half a second of game time so far";
    Run(32, 1.0 / 32.0);
    EXPECT_FLOAT_EQ(fps->fps, 64) << "64 frames in one second of game time";
    Time::SetTimeScale(1);
    fps->gameObject->SetActive(false);
    EXPECT_TRUE(Run(1, 1.0 / 30.0).empty());
}

TEST_F(ShowFpsTest, TheUiDemoSceneLoadsWithTheOverlay) {
    // The scene file names this component, so it is registered before the scene is loaded.
    Reflect<Utils::ShowFPS>("ShowFPS");
    ASSERT_TRUE(SceneManager::LoadSceneNow(std::string(TEST_FIXTURES_DIR) + "/scenes/UiDemo.json"));
    GameObject* play = GameObject::Find("Play");
    ASSERT_NE(play, nullptr);
    EXPECT_NE(play->GetComponent<Button>(), nullptr);
    EXPECT_NE(GameObject::Find("Canvas")->GetComponent<Canvas>(), nullptr);
    auto* overlay = GameObject::Find("FPS Overlay");
    ASSERT_NE(overlay, nullptr);
    EXPECT_NE(overlay->GetComponent<Utils::ShowFPS>(), nullptr);
    // Exactly one full interval, so the overlay has a rate to draw by the last frame.
    auto texts = Run(64, 1.0 / 64.0);
    ASSERT_EQ(texts.size(), 7u) << "the title and the button's label, then the overlay's five copies";
    EXPECT_EQ(texts.front()->text.text, "UI demo");
    EXPECT_EQ(texts.back()->text.text, "FPS: 64");
}

}  // namespace
