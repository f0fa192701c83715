// App-open advertisements: the guard, the block counter's timeline, pause and resume, and the banner
// and medium rectangle around them.
#include "ServicesTestSupport.h"
#include "engine/app/App.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using namespace std::chrono_literals;
using testing_support::Step;

// Checks when an app-open advertisement may be shown and how a counter holds it back around other
// advertisements. SetUp starts attribution and subscribes two counters to the static events, so a
// test can tell a raised event from a silent refusal. The tests call MAXAdsManager directly or
// through AdsUtility, move game time on with Step and StepSeconds, and then compare the manager's
// fields with the show and load counts in ads_. Step lengths are chosen to land just before and
// just after a limit, so changing one moves the later checks too.
struct AppOpenTest : ServicesTest {
    void SetUp() override {
        ServicesTest::SetUp();
        StartAttribution();
        AdsEventManager::OnAppOpenAdReadyToShow += [this] { ++readyToShow; };
        AdsEventManager::OnAppOpenAdClosed += [this] { ++closed; };
    }
    int readyToShow = 0;
    int closed = 0;
};

TEST_F(AppOpenTest, GuardTable) {
    MAXAdsManager* ads = StartAds();
    ASSERT_TRUE(ads->IsAppOpenAdAvailable());
    // Every row starts again from this load time, because several rows overwrite it with an older
    // one.
    const auto loadedAt = ads->appOpenAdLoadTime;
    ASSERT_LT(MAXAdsManager::UtcNow() - loadedAt, 1min);
    struct Case {
        const char* name;
        std::function<void(MAXAdsManager*)> arrange;
        bool allowed;
    };
    // Each row spoils one condition on a manager that is otherwise ready, so a refusal can only
    // come from that condition. The age limit is exclusive: 119 minutes passes and 120 does not.
    const Case cases[] = {
        {"all clear", [](MAXAdsManager*) {}, true},
        {"removed", [](MAXAdsManager* m) { m->removedAds = true; }, false},
        {"blocked", [](MAXAdsManager* m) { m->blockAppOpenAd = 1; }, false},
        {"block counter not exactly 0", [](MAXAdsManager* m) { m->blockAppOpenAd = -1; }, false},
        {"on screen", [](MAXAdsManager* m) { m->isShowingAppOpenAds = true; }, false},
        {"loaded 1 h 59 min ago", [](MAXAdsManager* m) { m->appOpenAdLoadTime = MAXAdsManager::UtcNow() - 119min; }, true},
        {"loaded 2 h ago", [](MAXAdsManager* m) { m->appOpenAdLoadTime = MAXAdsManager::UtcNow() - 120min; }, false},
        {"loaded 3 days ago", [](MAXAdsManager* m) { m->appOpenAdLoadTime = MAXAdsManager::UtcNow() - 72h; }, false},
        {"never loaded (minimum date)", [](MAXAdsManager* m) { m->appOpenAdLoadTime = MAXAdsManager::MinDate(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ads->removedAds = false;
        ads->blockAppOpenAd = 0;
        ads->isShowingAppOpenAds = false;
        ads->appOpenAdLoadTime = loadedAt;
        c.arrange(ads);
        EXPECT_EQ(AdsUtility::IsAppOpenReady(), c.allowed);
    }
    // A refusal raises nothing, starts no load and leaves the advertisement where it is.
    ads->appOpenAdLoadTime = MAXAdsManager::MinDate();
    // Read just before the refused show, so the comparison after one second of frames would reveal
    // a load started by the refusal.
    const int loads = ads_->appOpenLoads;
    EXPECT_FALSE(AdsUtility::ShowAppOpenAds());
    EXPECT_EQ(readyToShow, 0);
    EXPECT_EQ(ads_->appOpenShows, 0);
    StepSeconds(1);
    EXPECT_EQ(ads_->appOpenLoads, loads);
    // Putting back the load time alone is enough for the show to succeed, which proves the refused
    // advertisement was not discarded.
    ads->appOpenAdLoadTime = loadedAt;
    EXPECT_TRUE(AdsUtility::ShowAppOpenAds());
    EXPECT_EQ(readyToShow, 1);
    EXPECT_EQ(ads_->appOpenShows, 1);
}

TEST_F(AppOpenTest, HiddenAppOpenBlocksForFiveSecondsOfGameTime) {
    MAXAdsManager* ads = StartAds();
    ASSERT_TRUE(ads->ShowAppOpenAd());
    Step();
    EXPECT_TRUE(ads->IsShowingAppOpenAds());
    StepSeconds(1.1);
    EXPECT_FALSE(ads->IsShowingAppOpenAds());
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(ads->blockAppOpenAd, 1);
    StepSeconds(0.5);  // reloaded by now
    // With an advertisement available again, the resume below can only be refused because of the
    // counter.
    ASSERT_TRUE(ads->IsAppOpenAdAvailable());
    engine::App::SetApplicationPaused(true);
    Step();
    // The position is written on the pause, before any resume asks for a show.
    EXPECT_EQ(AdsPosition::positionAppOpen, "app_paused");
    engine::App::SetApplicationPaused(false);
    Step();
    EXPECT_EQ(ads_->appOpenShows, 1);  // the resume found the counter at 1
    StepSeconds(4.1);  // about 4.7 s of game time since the close
    EXPECT_EQ(ads->blockAppOpenAd, 1);
    // Takes the time since the close from about 4.7 s to 5.1 s, past the 5 s after which the
    // counter drops.
    StepSeconds(0.4);
    EXPECT_EQ(ads->blockAppOpenAd, 0);
    EXPECT_TRUE(ads->IsAppOpenReady());
}

TEST_F(AppOpenTest, InterstitialBlocksFromItsRevenueUntilFiveGameSecondsAfterItCloses) {
    // Ten seconds on screen leaves room to resume the application while the interstitial is still
    // up.
    UseAds({{"adUnits", {{"interstitial", {{"duration", 10.0}}}}}});
    MAXAdsManager* ads = StartAds();
    int closedCalls = 0;
    AdsUtility::ShowInterstitialAds("next_level", [&closedCalls] { ++closedCalls; });
    Step();
    EXPECT_EQ(ads->blockAppOpenAd, 1);  // revenue reported with the display
    StepSeconds(9);
    engine::App::SetApplicationPaused(false);
    Step();
    EXPECT_EQ(ads_->appOpenShows, 0);
    // 9 s + 1.1 s passes the 10 s duration, so the interstitial has closed about 0.1 s before the
    // next checks.
    StepSeconds(1.1);
    ASSERT_EQ(closedCalls, 1);
    EXPECT_EQ(ads->blockAppOpenAd, 1);
    // About 4.9 s after the close the block still holds; the further 0.3 s makes 5.2 s and
    // releases it.
    StepSeconds(4.8);
    EXPECT_EQ(ads->blockAppOpenAd, 1);
    StepSeconds(0.3);
    EXPECT_EQ(ads->blockAppOpenAd, 0);
}

TEST_F(AppOpenTest, BlockCounterNeverGoesBelowZero) {
    MAXAdsManager* ads = StartAds();
    ads->UnlockAppOpenAds();
    ads->UnlockAppOpenAds();
    // Longer than the 5 s delay, so both unlocks have taken effect. Without a floor the counter
    // would stand at -2, and the guard, which wants exactly 0, would refuse from then on.
    StepSeconds(5.2);
    EXPECT_EQ(ads->blockAppOpenAd, 0);
    EXPECT_TRUE(ads->IsAppOpenReady());
    ads->BlockAppOpenAds();
    EXPECT_FALSE(ads->IsAppOpenReady());
}

TEST_F(AppOpenTest, LoadFailureCountIsNotResetByASuccessfulLoad) {
    // One failure, then success. The interstitial's retry count returns to 0 after a successful
    // load, but this one stays at 1.
    UseAds({{"adUnits", {{"appOpen", {{"failFirst", 1}, {"latency", 0.1}}}}}});
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->Initialize();
    StepSeconds(0.3);
    EXPECT_EQ(ads->appOpenRetryAttemp, 1);
    EXPECT_FALSE(ads->IsAppOpenAdAvailable());
    StepSeconds(2.2);  // the retry 2 s after the failure loads
    EXPECT_TRUE(ads->IsAppOpenAdAvailable());
    EXPECT_EQ(ads->appOpenRetryAttemp, 1);
}

TEST_F(AppOpenTest, BannerHidesWhileAnAppOpenIsUpAndTheMediumRectangleStays) {
    MAXAdsManager* ads = StartAds();
    AdsUtility::SetBannerVisibility(true);
    AdsUtility::SetMrecVisibility(true);
    sdk::LocalAdsSdk* local = sdk::Sdks::localAds();
    ASSERT_TRUE(local->overlay().banner.shown);
    ASSERT_TRUE(local->overlay().mrec.shown);
    ASSERT_TRUE(ads->ShowAppOpenAd());
    Step();
    EXPECT_FALSE(local->overlay().banner.shown);
    EXPECT_TRUE(local->overlay().mrec.shown);
    // Outlasts the advertisement's 1 s. The banner returns without another SetBannerVisibility
    // call, so the earlier wish to show it survived the hiding.
    StepSeconds(1.1);
    EXPECT_TRUE(local->overlay().banner.shown);
}

}  // namespace
}  // namespace servicestest
