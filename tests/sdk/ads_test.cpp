#include <gtest/gtest.h>

#include <locale>
#include <memory>
#include <string>
#include <vector>

#include "SdkTestSupport.h"
#include "engine/async/Time.h"
#include "engine/base/FrameHooks.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/NumberText.h"

namespace {

using engine::MainThreadQueue;
using engine::Time;
using nlohmann::json;
using sdk::AdFormat;
using sdk::LocalAdsSdk;
using sdk::Scenario;

// The same id serves several formats. Since no scenario here has a block under this id, its
// settings come from the format block or the default block.
constexpr const char* kUnit = "00000000000000a1";

// Every callback of one full-screen format, as short words in arrival order.
struct Recorder {
    // Tests clear this after loading when they want to compare the show steps alone.
    std::vector<std::string> seen;
    // Filled by the full-screen "loaded" callback alone, so failed loads leave no entry and the
    // indexes do not line up with seen.
    std::vector<sdk::AdInfo> infos;
    // Starts true so that false can come only from a revenue callback that carried no information.
    bool revenueInfoPresent = true;

    void Attach(sdk::FullscreenAdEvents& e) {
        e.onAdLoaded += [this](const std::string&, const sdk::AdInfo& i) { seen.push_back("loaded"), infos.push_back(i); };
        e.onAdLoadFailed += [this](const std::string&, const sdk::ErrorInfo& err) { seen.push_back("loadFailed:" + std::to_string(err.code)); };
        e.onAdDisplayed += [this](const std::string&, const sdk::AdInfo&) { seen.push_back("displayed"); };
        e.onAdDisplayFailed += [this](const std::string&, const sdk::ErrorInfo& err, const sdk::AdInfo&) {
            seen.push_back("displayFailed:" + std::to_string(err.code));
        };
        e.onAdClicked += [this](const std::string&, const sdk::AdInfo&) { seen.push_back("clicked"); };
        e.onAdHidden += [this](const std::string&, const sdk::AdInfo&) { seen.push_back("hidden"); };
        // Revenue is the one full-screen callback whose advertisement information is optional, so
        // its presence is noted separately from the word.
        e.onAdRevenuePaid += [this](const std::string&, const std::optional<sdk::AdInfo>& i) {
            seen.push_back("revenue");
            revenueInfoPresent = i.has_value();
        };
    }
    // Adds the reward to the common full-screen handlers. The cast to the base type picks the
    // overload above; without it the call would choose this same overload and recurse without end.
    void Attach(sdk::RewardedAdEvents& e) {
        Attach(static_cast<sdk::FullscreenAdEvents&>(e));
        // The label and amount go into the word, so a reward of 5 gems reads "reward:gems:5" and
        // one string comparison checks both.
        e.onAdReceivedReward += [this](const std::string&, const sdk::AdReward& r, const sdk::AdInfo&) {
            seen.push_back("reward:" + r.label + ":" + std::to_string(r.amount));
        };
    }
    // Banners and medium rectangles have no displayed or hidden words here; tests read their
    // visibility from the overlay state.
    void Attach(sdk::AdViewEvents& e) {
        e.onAdLoaded += [this](const std::string&, const sdk::AdInfo&) { seen.push_back("loaded"); };
        e.onAdLoadFailed += [this](const std::string&, const sdk::ErrorInfo& err) { seen.push_back("loadFailed:" + std::to_string(err.code)); };
        e.onAdRevenuePaid += [this](const std::string&, const std::optional<sdk::AdInfo>&) { seen.push_back("revenue"); };
        e.onAdClicked += [this](const std::string&, const sdk::AdInfo&) { seen.push_back("clicked"); };
    }
};

class AdsTest : public sdktest::SdkTest {
protected:
    // A stand-in with this scenario, initialised.
    void Make(const json& scenario = json::object()) {
        ads_ = std::make_unique<LocalAdsSdk>(Scenario::FromJson(scenario));
        ads_->SetSdkKey("test-key");
        ads_->InitializeSdk();
        // One frame of a full second has to cover the initialisation delay; a scenario with a
        // longer delay would fail the check below.
        Frames(1, 1.0);
        // A fatal assertion in a helper leaves only the helper, so the calling test carries on
        // after a failure here.
        ASSERT_TRUE(ads_->IsInitialized());
    }
    // One frame of dt seconds as the loop plays step 2: the stand-in queues what is due, the queue drains.
    void Frame(double dt) {
        // The order matters: Tick must see the new time to find what is due, and draining last
        // delivers those callbacks in the same frame instead of one frame late.
        Time::BeginFrame(dt);
        ads_->Tick();
        MainThreadQueue::Drain();
    }
    void Frames(int n, double dt) {
        for (int i = 0; i < n; ++i) Frame(dt);
    }
    // Loads the unit of this format and plays frames until it answers.
    void LoadAndWait(AdFormat format, const std::string& unit = kUnit) {
        // Only these three formats start a load; with any other value the frames are played and
        // nothing is requested.
        if (format == AdFormat::Interstitial) ads_->LoadInterstitial(unit);
        if (format == AdFormat::Rewarded) ads_->LoadRewardedAd(unit);
        if (format == AdFormat::AppOpen) ads_->LoadAppOpenAd(unit);
        // Plays a fixed 30 frames, 3 seconds, without checking that an answer came. That suits the
        // "no answer" case, but a scenario latency above 3 seconds would not have answered on
        // return.
        Frames(30, 0.1);
    }

    // Created by Make, so it is null until a test calls that. It is destroyed with the fixture,
    // after TearDown has cleared the queue.
    std::unique_ptr<LocalAdsSdk> ads_;
};

// Plays the frame steps separately instead of through Frame, because the check between Tick and
// Drain is the point.
TEST_F(AdsTest, InitialisationCompletesAfterItsDelayAndOnlyWhenTheQueueDrains) {
    // In these nested braces a list made up of pairs that begin with a string becomes a JSON
    // object, so this reads {"ads": {"initDelay": 0.5}}.
    LocalAdsSdk ads(Scenario::FromJson({{"ads", {{"initDelay", 0.5}}}}));
    int completions = 0;
    ads.onSdkInitialized += [&](const sdk::SdkConfiguration&) { ++completions; };
    ads.SetSdkKey("test-key");
    ads.InitializeSdk();
    EXPECT_EQ(completions, 0);

    Time::BeginFrame(0.4);
    ads.Tick();
    MainThreadQueue::Drain();
    EXPECT_EQ(completions, 0) << "before the delay";

    // The clock has now moved 0.4 + 0.2 = 0.6 s, past the 0.5 s delay.
    Time::BeginFrame(0.2);
    ads.Tick();
    EXPECT_EQ(completions, 0) << "due, but not delivered before the queue drains";
    MainThreadQueue::Drain();
    EXPECT_EQ(completions, 1);
    EXPECT_TRUE(ads.IsInitialized());
}

// Two ways to stay uninitialised: no key, which also logs an error, and a scenario that scripts
// silence.
TEST_F(AdsTest, InitialisationWithoutAKeyOrWithNoAnswerNeverCompletes) {
    engine::LogCapture log;
    LocalAdsSdk keyless;
    LocalAdsSdk silent(Scenario::FromJson({{"ads", {{"initNoAnswer", true}}}}));
    int completions = 0;
    keyless.onSdkInitialized += [&](const sdk::SdkConfiguration&) { ++completions; };
    silent.onSdkInitialized += [&](const sdk::SdkConfiguration&) { ++completions; };
    keyless.InitializeSdk();
    silent.SetSdkKey("k");
    silent.InitializeSdk();
    // A hundred seconds of frames, far beyond the delays used elsewhere, stand for "never".
    for (int i = 0; i < 100; ++i) {
        Time::BeginFrame(1);
        keyless.Tick();
        silent.Tick();
        MainThreadQueue::Drain();
    }
    EXPECT_EQ(completions, 0);
    // Exactly one error over all the frames, so the complaint is not repeated on each Tick.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "without an SDK key"), 1);
}

TEST_F(AdsTest, LoadAnswersAsTheScenarioSays) {
    struct Case {
        // The unit block is placed under the "interstitial" key, and loads says how many
        // load-and-wait rounds run before the comparison.
        const char* name;
        json unit;
        int loads;
        std::vector<std::string> expected;
        bool readyAfter;
    };
    // The codes show the defaults: an unfilled request gives 204 unless errorCode replaces it, and
    // offline gives -1009. With failFirst 2, rounds one and two fail and the third loads, which
    // leaves an ad ready.
    const Case cases[] = {
        {"default fills", json::object(), 1, {"loaded"}, true},
        {"no fill", {{"fill", false}}, 1, {"loadFailed:204"}, false},
        {"own error code", {{"fill", false}, {"errorCode", 500}}, 1, {"loadFailed:500"}, false},
        {"first two fail", {{"failFirst", 2}}, 3, {"loadFailed:204", "loadFailed:204", "loaded"}, true},
        {"offline", {{"offline", true}}, 2, {"loadFailed:-1009", "loadFailed:-1009"}, false},
        {"no answer", {{"noAnswer", true}}, 2, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({{"adUnits", {{"interstitial", c.unit}}}});
        Recorder r;
        r.Attach(ads_->interstitial);
        for (int i = 0; i < c.loads; ++i) LoadAndWait(AdFormat::Interstitial);
        EXPECT_EQ(r.seen, c.expected);
        EXPECT_EQ(ads_->IsInterstitialReady(kUnit), c.readyAfter);
    }
}

TEST_F(AdsTest, GlobalOfflineFailsEveryFormat) {
    // Here "offline" sits at the top level of the scenario rather than inside an ad unit block, so
    // it reaches all three full-screen formats.
    Make({{"offline", true}});
    Recorder inter, rewarded, appOpen;
    inter.Attach(ads_->interstitial);
    rewarded.Attach(ads_->rewarded);
    appOpen.Attach(ads_->appOpen);
    LoadAndWait(AdFormat::Interstitial);
    LoadAndWait(AdFormat::Rewarded);
    LoadAndWait(AdFormat::AppOpen);
    const std::vector<std::string> offline{"loadFailed:-1009"};
    EXPECT_EQ(inter.seen, offline);
    EXPECT_EQ(rewarded.seen, offline);
    EXPECT_EQ(appOpen.seen, offline);
}

TEST_F(AdsTest, LoadAnswersAfterItsLatencyAndNeverInsideTheCall) {
    Make({{"adUnits", {{"default", {{"latency", 2.0}}}}}});
    Recorder r;
    r.Attach(ads_->rewarded);
    ads_->LoadRewardedAd(kUnit);
    ads_->LoadRewardedAd(kUnit);  // a second request while loading starts no second load
    EXPECT_TRUE(r.seen.empty());
    // The checks stop at 1.9 s and 2.1 s rather than at 2.0 s exactly, since repeated steps of 0.1
    // do not add up exactly in binary.
    Frames(19, 0.1);
    EXPECT_TRUE(r.seen.empty()) << "1.9 s of 2";
    Frames(2, 0.1);
    // A single entry also shows that the repeated request produced no second answer.
    EXPECT_EQ(r.seen, std::vector<std::string>{"loaded"});
}

TEST_F(AdsTest, AnAdUnitBlockOverridesItsFormatBlockWhichOverridesTheDefault) {
    // For the id ending in ff, fill comes from its own block (true beats the format's false),
    // revenue from the format block (0.25 beats 0.5) and the network name from the default block.
    // kUnit has no block of its own, so the format's false applies and it fails.
    Make({{"adUnits",
           {{"default", {{"revenue", 0.5}, {"networkName", "DefaultNet"}}},
            {"interstitial", {{"fill", false}, {"revenue", 0.25}}},
            {"00000000000000ff", {{"fill", true}}}}}});
    Recorder r;
    r.Attach(ads_->interstitial);
    LoadAndWait(AdFormat::Interstitial, kUnit);
    LoadAndWait(AdFormat::Interstitial, "00000000000000ff");
    ASSERT_EQ(r.seen, (std::vector<std::string>{"loadFailed:204", "loaded"}));
    ASSERT_EQ(r.infos.size(), 1u);
    EXPECT_EQ(r.infos[0].revenue, 0.25);
    EXPECT_EQ(r.infos[0].networkName, "DefaultNet");
    EXPECT_EQ(r.infos[0].adUnitIdentifier, "00000000000000ff");
    EXPECT_EQ(r.infos[0].formatLabel, "INTER");
}

TEST_F(AdsTest, AShownAdEmitsItsStepsInTheScriptedOrder) {
    struct Case {
        const char* name;
        AdFormat format;
        json unit;
        std::vector<std::string> expected;
    };
    // The order list scripts which steps are emitted and in what sequence; leaving a step out
    // suppresses its callback, as in the cases without a reward or without hidden.
    const Case cases[] = {
        {"interstitial default", AdFormat::Interstitial, json::object(), {"displayed", "revenue", "hidden"}},
        {"rewarded default", AdFormat::Rewarded, json::object(), {"displayed", "revenue", "reward:coins:1", "hidden"}},
        {"hidden before the reward", AdFormat::Rewarded, {{"order", {"displayed", "hidden", "reward", "revenue"}}, {"rewardLabel", "gems"}, {"rewardAmount", 5}},
         {"displayed", "hidden", "reward:gems:5", "revenue"}},
        {"revenue first", AdFormat::AppOpen, {{"order", {"revenue", "displayed", "clicked", "hidden"}}}, {"revenue", "displayed", "clicked", "hidden"}},
        {"skipped reward", AdFormat::Rewarded, {{"order", {"displayed", "revenue", "hidden"}}}, {"displayed", "revenue", "hidden"}},
        {"no hidden", AdFormat::Interstitial, {{"order", {"displayed", "revenue"}}}, {"displayed", "revenue"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Make({{"adUnits", {{sdk::FormatKey(c.format), c.unit}}}});
        Recorder r;
        // Rewarded events need their own branch to reach the overload that records the reward; the
        // other two formats share one event type.
        if (c.format == AdFormat::Rewarded) r.Attach(ads_->rewarded);
        else r.Attach(c.format == AdFormat::AppOpen ? ads_->appOpen : ads_->interstitial);
        LoadAndWait(c.format);
        // Drops the "loaded" word so that only the steps of the show remain.
        r.seen.clear();
        if (c.format == AdFormat::Interstitial) ads_->ShowInterstitial(kUnit);
        if (c.format == AdFormat::Rewarded) ads_->ShowRewardedAd(kUnit);
        if (c.format == AdFormat::AppOpen) ads_->ShowAppOpenAd(kUnit);
        EXPECT_TRUE(r.seen.empty()) << "nothing inside the show call";
        // Five seconds is enough for an ad with default timings to run and close itself.
        Frames(50, 0.1);
        EXPECT_EQ(r.seen, c.expected);
        EXPECT_FALSE(ads_->overlay().fullscreen.shown);
        EXPECT_FALSE(Time::held()) << "the ad closed even without a hidden callback";
    }
}

TEST_F(AdsTest, RewardWaitsForTheCountdownAndHiddenForTheClose) {
    // The reward is due 2 s and the close 3 s after the show. The frame counts below stop just
    // before and just after each: 1.9, 2.1, 2.9 and 3.1 s.
    Make({{"adUnits", {{"rewarded", {{"rewardAfter", 2.0}, {"duration", 3.0}}}}}});
    Recorder r;
    r.Attach(ads_->rewarded);
    LoadAndWait(AdFormat::Rewarded);
    r.seen.clear();
    ads_->ShowRewardedAd(kUnit);
    Frames(19, 0.1);
    EXPECT_EQ(r.seen, (std::vector<std::string>{"displayed", "revenue"}));
    Frames(2, 0.1);
    EXPECT_EQ(r.seen.back(), "reward:coins:1");
    Frames(8, 0.1);
    EXPECT_EQ(r.seen.size(), 3u) << "2.9 s: still up";
    Frames(2, 0.1);
    EXPECT_EQ(r.seen.back(), "hidden");
}

TEST_F(AdsTest, GameTimeStandsStillWhileAFullscreenAdIsUp) {
    Make({{"adUnits", {{"interstitial", {{"duration", 1.0}}}}}});
    LoadAndWait(AdFormat::Interstitial);
    Time::BeginFrame(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
    ads_->ShowInterstitial(kUnit);
    // The hold begins inside the show call itself, before any frame is played, unlike the
    // callbacks.
    EXPECT_TRUE(Time::held());
    const double gameTime = Time::time();
    Frames(5, 0.1);
    EXPECT_DOUBLE_EQ(Time::time(), gameTime);
    EXPECT_GT(Time::realtimeSinceStartup(), 0.5);
    EXPECT_TRUE(ads_->overlay().fullscreen.shown);
    // Brings the total to 1.1 s, past the duration of 1 s, so the ad closes and releases the hold.
    Frames(6, 0.1);
    EXPECT_FALSE(ads_->overlay().fullscreen.shown);
    EXPECT_FALSE(Time::held());
    Time::BeginFrame(0.1);
    EXPECT_FLOAT_EQ(Time::deltaTime(), 0.1f);
}

TEST_F(AdsTest, WithoutAutoCloseTheAdStaysUntilItsCloseButtonAndRewardedOnlyAfterTheCountdown) {
    Make({{"adUnits", {{"rewarded", {{"rewardAfter", 2.0}}}}}});
    ads_->SetAutoClose(false);
    Recorder r;
    r.Attach(ads_->rewarded);
    LoadAndWait(AdFormat::Rewarded);
    r.seen.clear();
    ads_->ShowRewardedAd(kUnit);
    Frames(5, 0.1);
    // A copy of the state at this moment; it has to be fetched again after later frames.
    sdk::FullscreenAdOverlay o = ads_->overlay().fullscreen;
    EXPECT_TRUE(o.shown);
    EXPECT_EQ(o.format, AdFormat::Rewarded);
    EXPECT_EQ(o.adUnitId, kUnit);
    // The countdown of 2 s less the 0.5 s played.
    EXPECT_NEAR(o.rewardSecondsLeft, 1.5, 1e-6);
    EXPECT_FALSE(o.closeAvailable);
    // Closing is refused while the countdown runs, and the ad stays up.
    EXPECT_FALSE(ads_->CloseFullscreenAd());
    // A click counts only for the format that is on screen.
    EXPECT_TRUE(ads_->ClickAd(AdFormat::Rewarded));
    EXPECT_FALSE(ads_->ClickAd(AdFormat::Interstitial));

    Frames(100, 0.1);
    o = ads_->overlay().fullscreen;
    EXPECT_TRUE(o.shown) << "nobody closed it";
    EXPECT_TRUE(o.closeAvailable);
    EXPECT_EQ(o.rewardSecondsLeft, 0);
    EXPECT_TRUE(Time::held());
    // The close releases game time at once, while the hidden callback still waits for the frame
    // played below.
    EXPECT_TRUE(ads_->CloseFullscreenAd());
    EXPECT_FALSE(Time::held());
    EXPECT_FALSE(ads_->CloseFullscreenAd()) << "nothing left to close";
    Frame(0.1);
    // The click came at 0.5 s and the reward at 2 s, hence this order.
    EXPECT_EQ(r.seen, (std::vector<std::string>{"displayed", "revenue", "clicked", "reward:coins:1", "hidden"}));
}

TEST_F(AdsTest, ShowFailsToDisplayWhenNotReadyScriptedOrAnotherIsUp) {
    Make({{"adUnits", {{"appOpen", {{"displayFails", true}}}}}});
    Recorder inter, appOpen;
    inter.Attach(ads_->interstitial);
    appOpen.Attach(ads_->appOpen);

    // Nothing was loaded, so the failure is reported through the callback on the next frame and
    // not by the call.
    ads_->ShowInterstitial(kUnit);
    Frame(0.1);
    EXPECT_EQ(inter.seen, std::vector<std::string>{"displayFailed:" + std::to_string(sdk::AdError::kNotReady)});

    LoadAndWait(AdFormat::AppOpen);
    ads_->ShowAppOpenAd(kUnit);
    // A display that fails must not leave game time held, since no ad would ever close to release
    // it.
    EXPECT_FALSE(Time::held());
    Frame(0.1);
    EXPECT_EQ(appOpen.seen.back(), "displayFailed:" + std::to_string(sdk::AdError::kDisplayFailed));
    EXPECT_FALSE(ads_->IsAppOpenAdReady(kUnit)) << "a failed display uses the advertisement up";

    LoadAndWait(AdFormat::Interstitial);
    LoadAndWait(AdFormat::Rewarded);
    ads_->ShowInterstitial(kUnit);
    // Attached only after the load, so the refusal is the single word it sees.
    Recorder rewarded;
    rewarded.Attach(ads_->rewarded);
    ads_->ShowRewardedAd(kUnit);
    Frame(0.01);
    EXPECT_EQ(rewarded.seen, std::vector<std::string>{"displayFailed:" + std::to_string(sdk::AdError::kAlreadyShowing)});
    EXPECT_TRUE(ads_->IsRewardedAdReady(kUnit)) << "the refused one is still ready";
}

TEST_F(AdsTest, RevenueCanComeWithoutAdvertisementInformation) {
    Make({{"adUnits", {{"interstitial", {{"revenueInfoAbsent", true}}}}}});
    Recorder r;
    r.Attach(ads_->interstitial);
    LoadAndWait(AdFormat::Interstitial);
    ads_->ShowInterstitial(kUnit);
    Frames(20, 0.1);
    // Searched for rather than compared, because the list also holds the words for loading and the
    // other steps.
    ASSERT_NE(std::find(r.seen.begin(), r.seen.end(), "revenue"), r.seen.end());
    EXPECT_FALSE(r.revenueInfoPresent);
}

TEST_F(AdsTest, BannerAndMediumRectangleState) {
    // The refresh is set in the default block, so it applies to the banner and the medium
    // rectangle alike.
    Make({{"ads", {{"bannerHeightDp", 60}}}, {"adUnits", {{"default", {{"refresh", 10.0}}}}}});
    Recorder banner, mrec;
    banner.Attach(ads_->banner);
    mrec.Attach(ads_->mrec);
    EXPECT_FLOAT_EQ(ads_->GetAdaptiveBannerHeight(-1), 60);

    ads_->HideBanner("b");  // wishes given before the views exist
    ads_->ShowMRec("m");
    ads_->CreateBanner("b", sdk::AdViewPosition::TopCenter);
    ads_->SetBannerExtraParameter("b", "adaptive_banner", "true");
    ads_->SetBannerPosition("b", sdk::AdViewPosition::BottomCenter);
    ads_->SetBannerBackgroundColor("b", engine::Color::black());
    ads_->CreateMRec("m", sdk::AdViewPosition::BottomCenter);
    // One second is enough for the first load and well short of the 10 s refresh.
    Frames(10, 0.1);

    sdk::AdsOverlay o = ads_->overlay();
    EXPECT_TRUE(o.banner.created);
    EXPECT_FALSE(o.banner.shown);
    EXPECT_TRUE(o.banner.loaded);
    EXPECT_EQ(o.banner.position, sdk::AdViewPosition::BottomCenter);
    EXPECT_EQ(o.banner.backgroundColor, engine::Color::black());
    EXPECT_EQ(o.banner.extraParameters.at("adaptive_banner"), "true");
    EXPECT_FLOAT_EQ(o.banner.heightDp, 60);
    EXPECT_TRUE(o.mrec.shown);
    EXPECT_FLOAT_EQ(o.mrec.widthDp, 300);
    EXPECT_FLOAT_EQ(o.mrec.heightDp, 250);
    EXPECT_EQ(banner.seen, std::vector<std::string>{"loaded"}) << "a hidden banner earns nothing";
    EXPECT_EQ(mrec.seen, (std::vector<std::string>{"loaded", "revenue"}));

    // Showing the view earns the revenue of the ad that loaded while it was hidden; no new load is
    // needed.
    ads_->ShowBanner("b");
    Frames(5, 0.1);
    EXPECT_EQ(banner.seen, (std::vector<std::string>{"loaded", "revenue"})) << "one impression per load";
    EXPECT_TRUE(ads_->ClickAd(AdFormat::Banner));
    ads_->HideMRec("m");
    EXPECT_FALSE(ads_->ClickAd(AdFormat::MRec));
    // This brings the time since creation to 11.5 s, which leaves room for one refresh of 10 s but
    // not two.
    Frames(100, 0.1);  // past the refresh period
    EXPECT_EQ(banner.seen, (std::vector<std::string>{"loaded", "revenue", "clicked", "loaded", "revenue"}));
    EXPECT_EQ(mrec.seen, (std::vector<std::string>{"loaded", "revenue"})) << "a hidden view does not refresh";
}

TEST_F(AdsTest, CallbacksQueuedByAStandInThatIsGoneAreDropped) {
    Make();
    int displayed = 0;
    ads_->interstitial.onAdDisplayed += [&](const std::string&, const sdk::AdInfo&) { ++displayed; };
    LoadAndWait(AdFormat::Interstitial);
    ads_->ShowInterstitial(kUnit);
    Time::BeginFrame(0.1);
    ads_->Tick();
    // Proves that something was waiting; otherwise a count of zero at the end would say nothing.
    ASSERT_GT(MainThreadQueue::Pending(), 0u);
    ads_.reset();
    EXPECT_FALSE(Time::held()) << "a destroyed stand-in keeps no hold on game time";
    MainThreadQueue::Drain();
    EXPECT_EQ(displayed, 0);
}

// A locale that writes decimals with a comma, as some players' devices do.
struct CommaDecimal : std::numpunct<char> {
    // Standard streams ask this facet for the decimal mark, so a stream using this locale would
    // write 0.0012 as 0,0012.
    char do_decimal_point() const override { return ','; }
};

TEST_F(AdsTest, TextFormsDoNotDependOnTheLocale) {
    // The new locale takes ownership of the facet, so it needs no delete.
    const std::locale previous = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    const sdk::AdInfo info{"00000000000000a1", "INTER", "Net", "np", "pl", 0.0012};
    const std::string text = info.ToString();
    const std::string number = sdk::FormatNumber(1234.5);
    const std::string error = sdk::ErrorInfo{-1009, "No network"}.ToString();
    // Put back before the first check, so the comma locale does not reach the checks' own output
    // or later tests.
    std::locale::global(previous);
    EXPECT_NE(text.find("revenue: 0.0012"), std::string::npos) << text;
    EXPECT_NE(text.find("00000000000000a1"), std::string::npos);
    EXPECT_NE(text.find("Net"), std::string::npos);
    EXPECT_EQ(number, "1234.5");
    EXPECT_NE(error.find("-1009"), std::string::npos);
    EXPECT_NE(error.find("No network"), std::string::npos);
}

}  // namespace
