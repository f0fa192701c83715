// The SDK start and the banner and medium rectangle set-up.
#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using testing_support::Step;

// Checks the advertisement SDK's start and the creation of the banner and medium rectangle. The
// tests set visibility or removal through AdsUtility, some of them before Initialize, then step
// frames and read the resulting views from the local SDK's overlay. Settings passed to UseAds and
// the screen density have to be in place before Initialize, since the views are built in the
// frames after it.
struct BannerTest : ServicesTest {};

TEST_F(BannerTest, SecondStartOnlyWritesTheErrorLine) {
    // Capturing begins before the first Initialize, so the start line of either call would be
    // counted.
    engine::LogCapture log;
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->Initialize();
    Step();
    ads->Initialize();
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "error_max_sdk_already_started"), 1);
    EXPECT_EQ(log.Count(engine::LogLevel::Log, "MaX SDK start: "), 1);
    // Interstitials are held for the first 10 s after the start; doneAdsInterval turns true when
    // that hold ends.
    StepSeconds(10);
    EXPECT_TRUE(ads->Initialized());
    EXPECT_TRUE(ads->doneAdsInterval);
    EXPECT_EQ(log.Count(engine::LogLevel::Log, "MAX SDK Initialized: "), 1);
    // Neither key reaches the log.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find(TestSettings().sdkKey), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find(TestSettings().attributionDevKey), std::string::npos) << line.text;
    }
    EXPECT_EQ(MAXAdsManager::ad_id_banner, kBanner);
}

TEST_F(BannerTest, WishOffBeforeCreationGivesAHiddenBannerAndTwoResizes) {
    UseAds({{"ads", {{"bannerHeightDp", 50}}}});
    // At 320 dpi one dp is 320 / 160 = 2 pixels, so the 50 dp banner is expected to measure 100
    // pixels.
    engine::Screen::SetDpi(320);
    std::vector<float> sizes;
    AdsEventManager::OnBannerResized += [&sizes](float h) { sizes.push_back(h); };
    // Starts as true so that the false below must have been written by the call.
    bool ready = true;
    EXPECT_EQ(AdsUtility::GetBannerHeightInPixels(ready), 0);
    EXPECT_FALSE(ready);
    // Both wishes are given before any view exists and must still apply once the views are
    // created.
    AdsUtility::SetBannerVisibility(false);
    AdsUtility::SetMrecVisibility(false);
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->Initialize();
    StepSeconds(0.2);
    // Only one resize has arrived by 0.2 s; the second, with the same height, follows within the
    // next 0.5 s and is reported although nothing changed.
    EXPECT_EQ(sizes, std::vector<float>{100});
    StepSeconds(0.5);
    EXPECT_EQ(sizes, (std::vector<float>{100, 100}));
    sdk::LocalAdsSdk* local = sdk::Sdks::localAds();
    EXPECT_TRUE(local->overlay().banner.created);
    EXPECT_FALSE(local->overlay().banner.shown);
    EXPECT_EQ(local->overlay().banner.extraParameters.at("adaptive_banner"), "true");
    EXPECT_EQ(local->overlay().banner.backgroundColor, engine::Color(0, 0, 0, 1));
    EXPECT_TRUE(local->overlay().mrec.created);
    EXPECT_FALSE(local->overlay().mrec.shown);
    EXPECT_FLOAT_EQ(AdsUtility::GetBannerHeightInPixels(ready), 100);
    EXPECT_TRUE(ready);
    AdsUtility::SetBannerVisibility(true);
    EXPECT_TRUE(local->overlay().banner.shown);
}

TEST_F(BannerTest, ZeroHeightIsReportedAsNotReady) {
    UseAds({{"ads", {{"bannerHeightDp", 0}}}});
    MAXAdsManager::Instance()->Initialize();
    // The SDK has had time to create its views by now, so "not ready" comes from the height of 0
    // and not from asking too early.
    StepSeconds(1);
    bool ready = true;
    EXPECT_EQ(AdsUtility::GetBannerHeightInPixels(ready), 0);
    EXPECT_FALSE(ready);
}

TEST_F(BannerTest, RemovedAdsCreateNeitherView) {
    MAXAdsManager* ads = MAXAdsManager::Instance();
    AdsUtility::SetRemovedAds(true);
    ads->Initialize();
    StepSeconds(1);
    EXPECT_FALSE(sdk::Sdks::localAds()->overlay().banner.created);
    EXPECT_FALSE(sdk::Sdks::localAds()->overlay().mrec.created);
}

}  // namespace
}  // namespace servicestest
