// The revenue report of a paid impression, and the analytics wrapper's readiness.
#include <clocale>
#include <locale>
#include <set>

#include "ServicesTestSupport.h"
#include "services/AdsUtility.h"

namespace servicestest {
namespace {

using testing_support::Step;

// Decimal comma in C++ streams, as a European device would have it.
struct CommaDecimal : std::numpunct<char> {
    // Only the decimal point is replaced; grouping stays as in the base class. A stream using this
    // facet writes 0.0012 as 0,0012.
    char do_decimal_point() const override { return ','; }
};

// Runs every revenue test under a global C++ locale with a decimal comma, so a report that formats
// its value through a stream with the default locale would show a comma and fail the text
// comparisons.
struct RevenueTest : ServicesTest {
    void SetUp() override {
        ServicesTest::SetUp();
        // The locale object owns the new facet and deletes it. A locale combined this way has no
        // name, so installing it leaves the C locale as it was; the test that covers the C locale
        // switches it separately.
        previous_ = std::locale::global(std::locale(std::locale::classic(), new CommaDecimal));
    }
    void TearDown() override {
        // The locale is global to the process and would otherwise carry over into tests that run
        // later.
        std::locale::global(previous_);
        ServicesTest::TearDown();
    }
    std::locale previous_;
};

TEST_F(RevenueTest, PaidInterstitialReportsTwoAnalyticsEventsThenOneAttributionRecord) {
    // The two placements differ on purpose: the analytics events must carry net_place, the
    // attribution record inter_place.
    UseAds({{"adUnits", {{"interstitial", {{"revenue", 0.0012}, {"networkName", "TestNet"}, {"networkPlacement", "net_place"}, {"placement", "inter_place"}}}}}});
    StartAttribution();
    FirebaseController* analytics = FirebaseController::Instance();
    StartAds();
    ASSERT_TRUE(analytics->IsReady());
    // Emptied after the start, so what follows contains only what this one display reports.
    journal_ = Journal{};
    int impressions = 0;
    AdsEventManager::OnInterstitialAdRecordImpression += [&impressions] { ++impressions; };
    AdsUtility::ShowInterstitialAds("next_level", [] {});
    StepSeconds(1.1);

    // Keeps just the revenue entries, in the order they were sent. Searching for "ad_impression"
    // also matches "ad_impression_abi".
    const std::vector<std::string> revenueEntries = [&] {
        std::vector<std::string> out;
        for (const std::string& e : journal_.entries)
            if (e.find("ad_impression") != std::string::npos || e == "attribution:adRevenue") out.push_back(e);
        return out;
    }();
    EXPECT_EQ(revenueEntries, (std::vector<std::string>{"analytics:ad_impression", "analytics:ad_impression_abi", "attribution:adRevenue"}));
    // Compared as text, so the order of the parameters counts as well as their values. The value
    // is a number here, while the attribution record below carries it as the string "0.0012".
    const std::string params =
        R"({"ad_platform":"AppLovin","position":"next_level","ad_unit_name":"00000000000000b1","ad_format":"interstitial",)"
        R"("placement":"net_place","ad_source":"TestNet","currency":"USD","value":0.0012})";
    int seen = 0;
    for (const json& a : journal_.analytics) {
        if (a["event"] != "ad_impression" && a["event"] != "ad_impression_abi") continue;
        EXPECT_EQ(a["order"], params);
        ++seen;
    }
    EXPECT_EQ(seen, 2);
    ASSERT_EQ(journal_.adRevenue.size(), 1u);
    const json& r = journal_.adRevenue[0];
    EXPECT_EQ(r["network"], "TestNet");
    EXPECT_EQ(r["mediation"], 3);
    EXPECT_EQ(r["revenue"], 0.0012);
    EXPECT_EQ(r["currency"], "USD");
    // This record has no position, and it spells the platform and the format differently from the
    // analytics events.
    EXPECT_EQ(r["order"], R"({"ad_platform":"applovin","ad_source":"TestNet","ad_unit_name":"00000000000000b1","ad_format":"INTER",)"
                          R"("placement":"inter_place","value":"0.0012","currency":"USD"})");
    EXPECT_EQ(impressions, 1);
}

TEST_F(RevenueTest, ValueTextIgnoresTheCLocaleToo) {
    // Where the machine has a decimal-comma C locale, switch to it as well.
    const char* old = std::setlocale(LC_NUMERIC, nullptr);
    // Copied at once, because a later setlocale call may overwrite the text behind the returned
    // pointer.
    const std::string saved = old ? old : "C";
    // setlocale returns null and changes nothing where this locale is not installed; the test then
    // still runs under the C++ decimal comma alone.
    const bool comma = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    UseAds({{"adUnits", {{"rewarded", {{"revenue", 0.25}}}}}});
    StartAttribution();
    StartAds();
    AdsUtility::ShowRewardedAds("x3_coin", [] {});
    // Covers the rewarded advertisement's 2 s on screen, with its reward after 1 s.
    StepSeconds(2.5);
    std::setlocale(LC_NUMERIC, saved.c_str());
    int rewarded = 0;
    for (const json& r : journal_.adRevenue) {
        const std::string extra = r["order"];
        // Other formats may have reported revenue in the meantime, so only rewarded records are
        // counted.
        if (extra.find(R"("ad_format":"REWARDED")") == std::string::npos) continue;
        ++rewarded;
        EXPECT_NE(extra.find(R"("value":"0.25")"), std::string::npos) << extra << (comma ? " (comma locale)" : " (C locale)");
    }
    EXPECT_EQ(rewarded, 1);
}

TEST_F(RevenueTest, BannerMRecAndEarlyAppOpenReportsCarryAnAbsentPosition) {
    UseAds({{"adUnits", {{"banner", {{"refresh", 0}}}, {"mrec", {{"refresh", 0}}}}}});
    StartAttribution();
    FirebaseController::Instance();
    MAXAdsManager* ads = StartAds();
    AdsUtility::SetBannerVisibility(true);
    AdsUtility::SetMrecVisibility(true);
    // Shown directly, without a pause of the application, which would have set the app-open
    // position to "app_paused".
    ASSERT_TRUE(ads->ShowAppOpenAd());
    StepSeconds(2);
    std::set<std::string> formats;
    for (const json& a : journal_.analytics) {
        if (a["event"] != "ad_impression") continue;
        formats.insert(a["params"]["ad_format"].get<std::string>());
        // An unset position arrives as a JSON null, not as an empty string.
        EXPECT_TRUE(a["params"]["position"].is_null()) << a.dump();
    }
    // A set ignores repeated impressions but still demands that all three formats reported.
    EXPECT_EQ(formats, (std::set<std::string>{"banner", "mrec", "app_open"}));
}

TEST_F(RevenueTest, RevenueWithoutInformationSendsNothingButStillBlocks) {
    UseAds({{"adUnits", {{"interstitial", {{"revenueInfoAbsent", true}}}}}});
    StartAttribution();
    FirebaseController::Instance();
    MAXAdsManager* ads = StartAds();
    journal_ = Journal{};
    AdsUtility::ShowInterstitialAds("retry", [] {});
    Step(2);
    // The app-open block depends on the revenue callback itself, not on the information it
    // carries, so it is set even though nothing is sent.
    EXPECT_EQ(ads->blockAppOpenAd, 1);
    EXPECT_TRUE(journal_.adRevenue.empty());
    for (const std::string& e : journal_.entries) EXPECT_EQ(e.find("ad_impression"), std::string::npos);
}

TEST_F(RevenueTest, AnalyticsCallsAreDroppedUntilReady) {
    FirebaseController* analytics = FirebaseController::Instance();
    std::vector<int> ready;
    analytics->OnFirebaseReady += [&ready] { ready.push_back(engine::Time::frameCount()); };
    EXPECT_FALSE(analytics->IsReady());
    EXPECT_FALSE(analytics->LogEvent("Duskhand_Level_1_Start"));
    // The missing position is passed as nullopt. This call and the next return nothing to check,
    // so the empty journal is the evidence that they were dropped.
    analytics->LogEventAdsRevenue("ad_impression", std::nullopt, "u", "p", "n", "banner", 0.1, "USD");
    analytics->SetUserId("device");
    EXPECT_TRUE(journal_.entries.empty());
    StepSeconds(0.2);
    ASSERT_TRUE(analytics->IsReady());
    EXPECT_EQ(ready.size(), 1u);
    // Checked after readiness, so calls held back and sent late would show up here.
    EXPECT_TRUE(journal_.entries.empty());  // nothing was queued
    EXPECT_TRUE(analytics->LogEvent("Duskhand_Level_1_Start"));
    analytics->LogEventLevelComplete(3, 1.5f, true);
    ASSERT_EQ(journal_.analytics.size(), 2u);
    // The level number is sent as text and the duration as a number; 1.5 is exact in a float, so
    // it prints without extra digits.
    EXPECT_EQ(journal_.analytics[1]["order"], R"({"level":"3","action":"start","duration":1.5})");
}

TEST_F(RevenueTest, FailedDependencyCheckLeavesAnalyticsOffForGood) {
    // Installed before Instance creates the controller, so its dependency check meets the failing
    // status.
    UseAnalytics(sdk::DependencyStatus::UnavailableMissing);
    engine::LogCapture log;
    FirebaseController* analytics = FirebaseController::Instance();
    int ready = 0;
    analytics->OnFirebaseReady += [&ready] { ++ready; };
    StepSeconds(1);
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "Could not resolve all Firebase dependencies: UnavailableMissing"), 1);
    EXPECT_EQ(ready, 0);
    // A full second after the failed check the call is still refused: there is no later attempt
    // that turns analytics on.
    EXPECT_FALSE(analytics->LogEvent("Duskhand_Level_1_Win"));
    EXPECT_TRUE(journal_.entries.empty());
}

}  // namespace
}  // namespace servicestest
