// The advertising stand-in on screen: the banner strip where a banner would be, and a rewarded test
// advertisement over the game whose reward is paid only after its countdown.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>

#include "engine/device/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/Render.h"
#include "engine/render/RenderComponents.h"
#include "engine/render/Texture2D.h"
#include "engine/scene/GameObject.h"
#include "engine/ui/Ui.h"
#include "sdk/AdsOverlayView.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/Sdks.h"
#include "support/Frames.h"

using namespace engine;
using testing_support::Step;

namespace {

// Runs the local advertising SDK together with its overlay view, and judges the result by reading
// pixels back from saved screenshots. SetUp installs the SDK and a frame hook that ticks it, so
// every Step advances loading, display and countdown. The test then drives the SDK through its
// public calls, while Shot renders a frame and loads it as a texture. TearDown removes the hook
// before resetting the SDK it ticks.
struct AdsOverlayRenderTest : testing_support::WorldTest {
    std::string dir;
    HookId tick = 0;
    void SetUp() override {
        WorldTest::SetUp();
        RegisterRenderComponents();
        RegisterUiComponents();
        sdk::RegisterSdkComponents();
        Resources::SetRoots({GAME_ASSETS_DIR});
        Screen::SetSize(540, 960);
        // The process id keeps test processes running at the same time out of each other's
        // folders.
        dir = ::testing::TempDir() + "/ads_overlay_" + std::to_string(::getpid());
        std::filesystem::create_directories(dir);
        sdk::Sdks::Reset();
        sdk::Sdks::SetAds(std::make_unique<sdk::LocalAdsSdk>());
        tick = AddFrameHook(FrameStage::Callbacks, [] { sdk::Sdks::Tick(); });
    }
    void TearDown() override {
        RemoveFrameHook(tick);
        Ui::Reset();
        Render::Shutdown();
        sdk::Sdks::Reset();
        if (!std::getenv("KEEP_SHOTS")) std::filesystem::remove_all(dir);
        WorldTest::TearDown();
    }
    // The request is served by the next frame, so each shot also moves the world on by one Step.
    // The result is null if the picture cannot be loaded.
    std::shared_ptr<Texture2D> Shot(const std::string& name) {
        Render::RequestScreenshot(dir + "/" + name);
        Step(1);
        std::string error;
        return Texture2D::LoadPng(dir + "/" + name, error);
    }
};

void ExpectNear(Color got, Color want, const char* what) {
    EXPECT_NEAR(got.r, want.r, 0.05f) << what;
    EXPECT_NEAR(got.g, want.g, 0.05f) << what;
    EXPECT_NEAR(got.b, want.b, 0.05f) << what;
}

TEST_F(AdsOverlayRenderTest, BannerStripThenARewardedAdWhoseRewardComesAfterItsCountdown) {
    Options o;
    o.headless = true;
    o.screenshot = dir + "/last.png";
    ASSERT_TRUE(Render::Install(o));
    Ui::Install();
    GameObject* cam = GameObject::Create("Main Camera");
    cam->tag = "MainCamera";
    cam->transform->SetPosition({0, 0, -10});
    auto* camera = cam->AddComponent<Camera>();
    // Both ends of the sky gradient are the same colour, so a background pixel has one expected
    // value at any height.
    camera->skyTop = Color(0.4f, 0.6f, 0.9f);
    camera->skyBottom = Color(0.4f, 0.6f, 0.9f);
    ASSERT_NE(sdk::AdsOverlayView::Create(), nullptr);

    sdk::IAdsSdk& ads = sdk::Sdks::ads();
    int rewards = 0;
    double rewardAt = -1;
    ads.rewarded.onAdReceivedReward.Subscribe([&](const std::string&, const sdk::AdReward&, const sdk::AdInfo&) {
        ++rewards;
        // Real time is used because game time is held while the advertisement is up.
        rewardAt = Time::realtimeSinceStartup();
    });
    ads.SetSdkKey("test-key");
    ads.InitializeSdk();
    Step(30);
    ASSERT_TRUE(ads.IsInitialized());
    ads.CreateBanner("banner-unit", sdk::AdViewPosition::BottomCenter);
    ads.ShowBanner("banner-unit");
    ads.LoadRewardedAd("rewarded-unit");
    Step(60);
    ASSERT_TRUE(ads.IsRewardedAdReady("rewarded-unit"));

    auto before = Shot("banner.png");
    ASSERT_TRUE(before);
    // Bottom strip: the banner (50 dp at 160 dpi = 50 px); above it the sky.
    ExpectNear(before->GetPixel(270, 20), Color(0.98f, 0.98f, 0.98f), "banner strip");
    ExpectNear(before->GetPixel(270, 480), Color(0.4f, 0.6f, 0.9f), "game behind");

    const double shownAt = Time::realtimeSinceStartup();
    ads.ShowRewardedAd("rewarded-unit");
    Step(3);
    auto during = Shot("rewarded.png");
    ASSERT_TRUE(during);
    // x = 20 is near the left edge, beside the card, where only the backdrop shows.
    ExpectNear(during->GetPixel(20, 480), Color(0x14 / 255.0f, 0x1a / 255.0f, 0x2b / 255.0f), "full-screen backdrop");
    ExpectNear(during->GetPixel(270, 500), Color(0xf2 / 255.0f, 0xb1 / 255.0f, 0x34 / 255.0f), "advertisement card");
    EXPECT_TRUE(Time::held()) << "game time stands still while it is up";
    EXPECT_EQ(rewards, 0) << "no reward before the countdown";

    // 120 frames are two seconds, enough for the countdown of at least one second and for the
    // advertisement to close.
    Step(120);
    EXPECT_EQ(rewards, 1);
    EXPECT_GE(rewardAt - shownAt, 1.0 - 1e-6) << "the reward comes after its countdown";
    EXPECT_FALSE(Time::held());
    auto after = Shot("after.png");
    ASSERT_TRUE(after);
    ExpectNear(after->GetPixel(270, 480), Color(0.4f, 0.6f, 0.9f), "closed again");
}

}  // namespace
