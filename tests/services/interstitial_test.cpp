// Interstitial requests: the closed action runs exactly once on every route, and the two cool-downs pace
// the shows.
#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using testing_support::Step;

struct InterstitialTest : ServicesTest {
    void SetUp() override {
        ServicesTest::SetUp();
        StartAttribution();
    }
    // Runs frames until the interstitial on screen has closed itself and its hidden callback arrived.
    void ShowAndClose(MAXAdsManager* ads, int& calls, const std::string& position = "next_level") {
        AdsUtility::ShowInterstitialAds(position, [&calls] { ++calls; });
        ASSERT_FALSE(ads->doneAdsInterval);
        StepSeconds(1.1);  // the stand-in's advertisement stays up 1 s
    }
};

TEST_F(InterstitialTest, ClosedActionRunsAtOnceWhenNothingShows) {
    struct Case {
        const char* name;
        std::function<void(InterstitialTest&, MAXAdsManager*&)> arrange;
        bool mindplaySent;
    };
    const Case cases[] = {
        {"before the SDK start", [](InterstitialTest&, MAXAdsManager*& ads) { ads = MAXAdsManager::Instance(); }, true},
        {"inside the start hold",
         [](InterstitialTest&, MAXAdsManager*& ads) {
             ads = MAXAdsManager::Instance();
             ads->Initialize();
             StepSeconds(9.9);  // loaded by now, still held
         },
         true},
        {"nothing loaded",
         [](InterstitialTest& t, MAXAdsManager*& ads) {
             t.UseAds({{"adUnits", {{"interstitial", {{"fill", 0}}}}}});
             ads = t.StartAds();
         },
         true},
        {"advertisements removed",
         [](InterstitialTest& t, MAXAdsManager*& ads) {
             ads = t.StartAds();
             AdsUtility::SetRemovedAds(true);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        engine::SceneManager::ResetAll();
        MAXAdsManager::ResetProcessState();
        UseAds(json::object());
        journal_.attributionEvents.clear();
        StartAttribution();
        MAXAdsManager* ads = nullptr;
        c.arrange(*this, ads);
        int calls = 0;
        const int shows = ads_->interstitialShows;
        AdsUtility::ShowInterstitialAds("retry", [&calls] { ++calls; });
        EXPECT_EQ(calls, 1);  // inside the call
        EXPECT_EQ(ads_->interstitialShows, shows);
        EXPECT_EQ(AdsPosition::positionInterstitial, "retry");
        EXPECT_EQ(CountAttribution("af_inters_mindplay"), c.mindplaySent ? 1 : 0);
        StepSeconds(30);
        EXPECT_EQ(calls, 1);
    }
}

TEST_F(InterstitialTest, ShownOneRunsItsActionOnceWhenHiddenAndPacesTheNext) {
    MAXAdsManager* ads = StartAds();
    int calls = 0;
    AdsUtility::ShowInterstitialAds("next_level", [&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ads_->interstitialShows, 1);
    ASSERT_EQ(CountAttribution("af_inters_mindplay"), 1);
    EXPECT_EQ(journal_.attributionEvents.back()["values"], json({{"position", "next_level"}}));
    StepSeconds(1.1);
    EXPECT_EQ(calls, 1);  // the hidden callback
    EXPECT_EQ(CountAttribution("af_inters_displayed"), 1);

    // 24 s after the close: still in the 25 s cool-down, although a new one has loaded.
    StepSeconds(24);
    ASSERT_TRUE(sdk::Sdks::ads().IsInterstitialReady(kInterstitial));
    int second = 0;
    AdsUtility::ShowInterstitialAds("go_home", [&second] { ++second; });
    EXPECT_EQ(second, 1);
    EXPECT_EQ(ads_->interstitialShows, 1);
    StepSeconds(1.1);
    AdsUtility::ShowInterstitialAds("go_home", [&second] { ++second; });
    EXPECT_EQ(ads_->interstitialShows, 2);
    EXPECT_EQ(second, 1);
    StepSeconds(1.1);
    EXPECT_EQ(second, 2);
    EXPECT_EQ(calls, 1);
    (void)ads;
}

TEST_F(InterstitialTest, DisplayFailureCountsAsClosedAndStartsTheFullCoolDown) {
    UseAds({{"adUnits", {{"interstitial", {{"displayFails", true}}}}}});
    MAXAdsManager* ads = StartAds();
    int calls = 0;
    AdsUtility::ShowInterstitialAds("retry", [&calls] { ++calls; });
    EXPECT_EQ(calls, 0);
    Step();
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(ads->doneAdsInterval);
    StepSeconds(24.9);
    EXPECT_FALSE(ads->doneAdsInterval);
    StepSeconds(0.2);
    EXPECT_TRUE(ads->doneAdsInterval);
    StepSeconds(10);
    EXPECT_EQ(calls, 1);
}

TEST_F(InterstitialTest, RequestWhileOneIsOnScreenRunsItsOwnActionAndKeepsTheStoredOne) {
    MAXAdsManager* ads = StartAds();
    int first = 0, second = 0;
    AdsUtility::ShowInterstitialAds("next_level", [&first] { ++first; });
    AdsUtility::ShowInterstitialAds("retry", [&second] { ++second; });
    EXPECT_EQ(second, 1);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(AdsPosition::positionInterstitial, "retry");

    // A cool-down that ends while the advertisement is still up reopens pacing, and the SDK may report
    // a ready one: the request still must not take the place of the stored action.
    ads->doneAdsInterval = true;
    ads_->forceInterstitialReady = true;
    int third = 0;
    AdsUtility::ShowInterstitialAds("go_home", [&third] { ++third; });
    EXPECT_EQ(third, 1);
    EXPECT_EQ(ads_->interstitialShows, 1);
    ads_->forceInterstitialReady = false;

    StepSeconds(1.1);
    EXPECT_EQ(first, 1);
    StepSeconds(30);
    EXPECT_EQ(first, 1);
    EXPECT_EQ(second, 1);
    EXPECT_EQ(third, 1);
}

TEST_F(InterstitialTest, ActionThatRequestsAgainIsNotClearedAfterItRuns) {
    MAXAdsManager* ads = StartAds();
    int inner = 0;
    AdsUtility::ShowInterstitialAds("next_level", [&inner] { AdsUtility::ShowInterstitialAds("retry", [&inner] { ++inner; }); });
    StepSeconds(1.1);
    EXPECT_EQ(inner, 1);  // pacing answers the inner request at once
    EXPECT_FALSE(ads->InterstitialAd_CloseAction);
}

TEST_F(InterstitialTest, FirstCoolDownToEndReopensInterstitials) {
    MAXAdsManager* ads = StartAds();
    int calls = 0;
    ShowAndClose(ads, calls);  // hidden at about t0: 25 s cool-down
    ASSERT_EQ(calls, 1);
    StepSeconds(20);
    AdsUtility::ShowRewardedAds("x3_coin", [] {});
    StepSeconds(2.1);  // rewarded: reward after 1 s, up for 2 s; its hidden starts a 20 s cool-down
    EXPECT_FALSE(ads->doneAdsInterval);
    StepSeconds(3.1);  // about 25.2 s after the interstitial closed
    EXPECT_TRUE(ads->doneAdsInterval);
}

TEST_F(InterstitialTest, RetryDelaysDoubleWithinTheRemoteBounds) {
    struct Case {
        int n;
        float min, max, want;
    };
    const Case cases[] = {
        {1, 2, 128, 2},     {2, 2, 128, 4},     {6, 2, 128, 64},  {7, 2, 128, 128}, {8, 2, 128, 128},
        {31, 2, 128, 128},  {64, 2, 128, 128},  {2000, 2, 128, 128},  // 2^2000 is inf in double: still the maximum
        {1, 5, 3, 5},       {3, 10, 3, 10},     {4, 10, 3, 3},    {1, 0.5f, 1000, 2},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(MAXAdsManager::RetryDelay(c.n, c.min, c.max), c.want) << c.n << " " << c.min << " " << c.max;
}

TEST_F(InterstitialTest, FailedLoadsRetryAfterGrowingDelaysAndSuccessResetsTheCount) {
    UseAds({{"adUnits", {{"interstitial", {{"failFirst", 3}, {"latency", 0.1}}}}}});
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->Initialize();
    StepSeconds(1.3);  // ready at 0.1, first load at 1.1, failed at 1.2
    EXPECT_EQ(ads_->interstitialLoads, 1);
    EXPECT_EQ(ads->interstitialRetryAttempt, 1);
    StepSeconds(1.8);
    EXPECT_EQ(ads_->interstitialLoads, 1);
    StepSeconds(0.3);  // 2 s after the failure
    EXPECT_EQ(ads_->interstitialLoads, 2);
    StepSeconds(4.2);  // failed again at +0.1, next after 4 s
    EXPECT_EQ(ads_->interstitialLoads, 3);
    StepSeconds(8.2);
    EXPECT_EQ(ads_->interstitialLoads, 4);
    StepSeconds(0.2);
    EXPECT_EQ(ads->interstitialRetryAttempt, 0);
    EXPECT_EQ(CountAttribution("af_inters_successfullyloaded"), 1);
}

}  // namespace
}  // namespace servicestest
