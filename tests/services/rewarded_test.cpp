// Rewarded requests: the request table by readiness, network and load state, and the payout 0.25 s of
// real time after the reward, at most once.
#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using State = MAXAdsManager::RewardedAdsRequestState;
using testing_support::Step;

// Runs rewarded requests against a scripted advertisement network and checks which events are
// raised, how many loads start and whether the request's action is paid. SetUp funnels three
// manager events into one list of strings, so a single comparison covers both which events came
// and their order; tests that compare it clear it just before the request. The script has to be
// set before the manager starts, and time moves only when a test steps frames. Each action just
// raises a local counter, so a missing payout and a double one both show.
struct RewardedTest : ServicesTest {
    void SetUp() override {
        ServicesTest::SetUp();
        StartAttribution();
        AdsEventManager::OnRewardedAdsNotReadyCauseLoading += [this] { events.push_back("loading"); };
        AdsEventManager::OnRewardedAdsNotReadyCauseNoInternet += [this] { events.push_back("noInternet"); };
        AdsEventManager::OnRewardedAdStateChanged += [this](bool s) { events.push_back(s ? "state:true" : "state:false"); };
    }
    std::vector<std::string> events;
};

TEST_F(RewardedTest, ReadyOneShowsAndPaysOnce025SecondsAfterTheReward) {
    // The reward comes 1 s into a 3 s advertisement, so the payout falls due at about 1.25 s,
    // while it is still up.
    UseAds({{"adUnits", {{"rewarded", {{"rewardAfter", 1.0}, {"duration", 3.0}}}}}});
    MAXAdsManager* ads = StartAds();
    ASSERT_EQ(ads->rewardedAdsRequestState, State::Succeeded);
    events.clear();
    int paid = 0;
    AdsUtility::ShowRewardedAds("x3_coin", [&paid] { ++paid; });
    // Comparing the whole list also rules out "loading" and "noInternet" for a request that can be
    // shown.
    EXPECT_EQ(events, std::vector<std::string>{"state:false"});
    EXPECT_EQ(AdsPosition::positionRewarded, "x3_coin");
    EXPECT_EQ(journal_.attributionEvents.back(), json({{"name", "af_rewarded_mindplay"}, {"values", {{"position", "x3_coin"}}}}));
    // The reward arrives in the first frame at or after 1 s up; the payout a quarter second later.
    StepSeconds(1.0);
    // The cap of 60 frames turns a payout that never comes into a failed assertion instead of an
    // endless loop.
    int frames = 0;
    while (paid == 0 && frames < 60) Step(), ++frames;
    ASSERT_EQ(paid, 1);
    EXPECT_GE(frames, 13);  // 0.25 s at 60 frames a second, give or take the reward's own frame
    EXPECT_LE(frames, 17);
    EXPECT_EQ(ads->rewardedAdsRequestState, State::Succeeded);  // showing does not change it
    StepSeconds(5);
    EXPECT_EQ(paid, 1);
    EXPECT_EQ(CountAttribution("af_rewarded_displayed"), 1);
    // Only about 6.25 s have passed since the request, so 20 s cannot have run out, whichever
    // event starts them.
    EXPECT_FALSE(ads->doneAdsInterval);  // the 20 s cool-down after a rewarded advertisement
}

TEST_F(RewardedTest, RewardAfterHiddenStillPaysAndASecondRewardPaysNothing) {
    // Both rewards come after "hidden": a count of 0 would mean that closing dropped the action, 2
    // that the first payout did not use it up.
    UseAds({{"adUnits", {{"rewarded", {{"rewardAfter", 1.5}, {"duration", 1.0}, {"order", {"displayed", "revenue", "hidden", "reward", "reward"}}}}}}});
    StartAds();
    int paid = 0;
    AdsUtility::ShowRewardedAds("unlock_skin", [&paid] { ++paid; });
    StepSeconds(4);
    EXPECT_EQ(paid, 1);
}

TEST_F(RewardedTest, ClosedBeforeTheRewardNeverPaysAndTheNextShowReplacesTheAction) {
    UseAds({{"adUnits", {{"rewarded", {{"order", {"displayed", "revenue", "hidden"}}}}}}});
    MAXAdsManager* ads = StartAds();
    int first = 0;
    AdsUtility::ShowRewardedAds("skip_level", [&first] { ++first; });
    StepSeconds(3);
    EXPECT_EQ(first, 0);
    EXPECT_TRUE(ads->RewardedAd_SucceededAction);  // kept, uncalled
    // The second request must find an advertisement ready; with none, it would drop the action
    // instead of replacing it.
    ASSERT_TRUE(AdsUtility::IsRewardedAdsReady());
    int second = 0;
    AdsUtility::ShowRewardedAds("skip_level", [&second] { ++second; });
    StepSeconds(3);
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second, 0);
}

TEST_F(RewardedTest, NoneReadyOfflineRaisesNoInternetAndStartsNoLoad) {
    UseAds({{"adUnits", {{"rewarded", {{"noAnswer", true}}}}}});
    MAXAdsManager* ads = StartAds();
    engine::Device::SetInternetReachability(engine::NetworkReachability::NotReachable);
    ads->rewardedAdsRequestState = State::None;
    const int loads = ads_->rewardedLoads;
    events.clear();
    int paid = 0;
    AdsUtility::ShowRewardedAds("add_sniper_rifle_home", [&paid] { ++paid; });
    EXPECT_EQ(events, std::vector<std::string>{"noInternet"});
    EXPECT_EQ(ads_->rewardedLoads, loads);
    EXPECT_EQ(CountAttribution("af_rewarded_mindplay"), 1);
    EXPECT_FALSE(ads->RewardedAd_SucceededAction);
    StepSeconds(5);
    EXPECT_EQ(paid, 0);
}

// The network test asks the device, not the advertising network: a network that serves nothing
// (offline scenario) on a device that is online means "still loading", and an online network on a
// device without a connection means "no internet".
TEST_F(RewardedTest, NoneReadyAsksTheDeviceWhetherTheNetworkIsReachable) {
    UseAds({{"offline", true}});
    MAXAdsManager* ads = StartAds();
    ASSERT_FALSE(AdsUtility::IsRewardedAdsReady());
    ads->rewardedAdsRequestState = State::None;
    const int loads = ads_->rewardedLoads;
    events.clear();
    AdsUtility::ShowRewardedAds("x3_coin", [] {});
    EXPECT_EQ(events, std::vector<std::string>{"loading"});
    EXPECT_EQ(ads_->rewardedLoads, loads + 1);

    engine::Device::SetInternetReachability(engine::NetworkReachability::ReachableViaCarrierDataNetwork);
    events.clear();
    AdsUtility::ShowRewardedAds("x3_coin", [] {});
    EXPECT_EQ(events, std::vector<std::string>{"loading"});
}

TEST_F(RewardedTest, NoneReadyOnlineWithAReloadPendingLoadsAtOnceAndDropsThePendingOne) {
    UseAds({{"adUnits", {{"rewarded", {{"fill", 0}, {"latency", 0.2}}}}}});
    MAXAdsManager* ads = MAXAdsManager::Instance();
    ads->Initialize();
    StepSeconds(0.5);  // ready at 0.1, loaded and failed at 0.3: reload due 2 s later
    ASSERT_EQ(ads->rewardedAdsRequestState, State::Failed);
    ASSERT_TRUE(ads->loadRewardedAdsDelayRoutine.IsRunning());
    ASSERT_EQ(ads_->rewardedLoads, 1);
    events.clear();
    int paid = 0;
    AdsUtility::ShowRewardedAds("add_weapon_slots", [&paid] { ++paid; });
    EXPECT_EQ(events, std::vector<std::string>{"loading"});
    EXPECT_EQ(ads_->rewardedLoads, 2);
    EXPECT_EQ(ads->rewardedAdsRequestState, State::Requested);
    // The stopped reload (due at about 2.3 s) never runs; the next one waits 4 s after this failure.
    StepSeconds(2.5);
    EXPECT_EQ(ads_->rewardedLoads, 2);
    EXPECT_EQ(ads->rewardedRetryAttempt, 2);
    StepSeconds(2);
    EXPECT_EQ(ads_->rewardedLoads, 3);
    EXPECT_EQ(paid, 0);
}

TEST_F(RewardedTest, NoneReadyWhileRequestedStartsNoSecondLoad) {
    UseAds({{"adUnits", {{"rewarded", {{"noAnswer", true}}}}}});
    MAXAdsManager* ads = StartAds();
    ASSERT_EQ(ads->rewardedAdsRequestState, State::Requested);
    const int loads = ads_->rewardedLoads;
    events.clear();
    AdsUtility::ShowRewardedAds("skip_level_in_game", [] {});
    EXPECT_EQ(events, std::vector<std::string>{"loading"});
    EXPECT_EQ(ads_->rewardedLoads, loads);
}

TEST_F(RewardedTest, NoneReadyAndThenLoadedNeverPaysTheDroppedAction) {
    UseAds({{"adUnits", {{"rewarded", {{"fill", 0}}}}}});
    MAXAdsManager* ads = StartAds();
    int paid = 0;
    AdsUtility::ShowRewardedAds("x3_coin", [&paid] { ++paid; });
    EXPECT_FALSE(ads->RewardedAd_SucceededAction);
    StepSeconds(20);
    EXPECT_EQ(paid, 0);
}

TEST_F(RewardedTest, DisplayFailureReloadsAndKeepsTheActionUncalled) {
    UseAds({{"adUnits", {{"rewarded", {{"displayFails", true}}}}}});
    MAXAdsManager* ads = StartAds();
    const int loads = ads_->rewardedLoads;
    int paid = 0;
    AdsUtility::ShowRewardedAds("x3_coin", [&paid] { ++paid; });
    Step();
    EXPECT_EQ(ads->rewardedAdsRequestState, State::Requested);
    EXPECT_EQ(ads_->rewardedLoads, loads + 1);
    StepSeconds(3);
    EXPECT_EQ(paid, 0);
    // Unlike a request that finds nothing ready, a failed display leaves the stored action in
    // place.
    EXPECT_TRUE(ads->RewardedAd_SucceededAction);
}

}  // namespace
}  // namespace servicestest
