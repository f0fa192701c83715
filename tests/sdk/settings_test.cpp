/*
 * Checks how settings and scenario files are read and how the set of SDKs behind Sdks is
 * installed, used and replaced. Most tests write files under the test's data folder, load them and
 * compare both the resulting values and the captured log lines. The pattern they hold the loaders
 * to is that an unusable value is an error and its default stands, while an unknown field or an
 * oddly formed key is a warning. Sdks is shared by the whole process, so what a test installs
 * there has to be taken out again afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "SdkTestSupport.h"
#include "sdk/LocalAdsSdk.h"
#include "sdk/LocalAttributionSdk.h"
#include "sdk/LocalRemoteConfigSdk.h"
#include "sdk/Scenario.h"
#include "sdk/SdkSettings.h"
#include "sdk/Sdks.h"

namespace {

using engine::LogCapture;
using engine::LogLevel;
using engine::MainThreadQueue;
using engine::Time;
using nlohmann::json;
using sdk::SdkSettings;
using sdk::Sdks;

class SettingsTest : public sdktest::SdkTest {
protected:
    // The installed SDKs go first, while the data folder they write to still exists; the base then
    // clears the queue and removes the folder. Without the reset, SDKs from one test would still
    // be in place for the next.
    void TearDown() override {
        Sdks::Reset();
        SdkTest::TearDown();
    }
    // An assets root holding Settings/Sdk.json with this text.
    std::string Root(const std::string& sdkJson) {
        const auto root = dir_ / "assets";
        sdktest::WriteText(root / "Settings" / "Sdk.json", sdkJson);
        return root.string();
    }
};

// A complete set of settings that tests copy and damage. The SDK key is 86 characters long, and
// each ad unit has its own repeated digit, so a mix-up between two formats would show.
const json kGood = {
    {"sdkKey", std::string(80, 'K') + "secret"},
    {"adUnits",
     {{"interstitial", "1111111111111111"}, {"rewarded", "2222222222222222"}, {"appOpen", "3333333333333333"}, {"banner", "4444444444444444"}, {"mrec", "5555555555555555"}}},
    {"attribution", {{"devKey", "DevKeySecret0123456789"}, {"appId", "com.ricochetheroes.game"}}},
    {"scenario", "Settings/AdScenario.json"},
    {"remoteConfigServer", "Settings/RemoteConfigServer.json"},
};

TEST_F(SettingsTest, TheGamesOwnSettingsScenarioAndServerLoadCleanly) {
    // Set up before the first load so that it catches lines from the settings, the scenario and
    // the fetch alike. The files are the game's real ones, so a mistake in them fails this test.
    LogCapture log;
    const SdkSettings s = SdkSettings::Load(GAME_ASSETS_DIR);
    const sdk::Scenario scenario = sdk::Scenario::Load(s.scenarioPath);
    sdk::LocalRemoteConfigSdk rc(s.remoteConfigServerPath);
    std::optional<sdk::FetchTaskResult> result;
    rc.FetchAsync(0, [&](sdk::FetchTaskResult r) { result = r; });
    // Waits at most 100 frames of 0.1 s, ten seconds in all, for the scripted latency to pass.
    for (int i = 0; i < 100 && !result; ++i) {
        Time::BeginFrame(0.1);
        rc.Tick();
        MainThreadQueue::Drain();
    }
    EXPECT_EQ(result, sdk::FetchTaskResult::Completed);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    EXPECT_EQ(log.Count(LogLevel::Warning), 0) << "every value in its form, no unknown field";
    EXPECT_EQ(s.adUnits.interstitial.size(), 16u);
    EXPECT_NE(s.adUnits.interstitial, s.adUnits.rewarded);
    EXPECT_FALSE(scenario.offline);
}

TEST_F(SettingsTest, AMissingOrMalformedFileGivesOneErrorAndPlaceholders) {
    for (const char* text : {"", "{ \"sdkKey\": ", "[1, 2]"}) {
        SCOPED_TRACE(text);
        // The empty text stands for a file that is not there, so nothing is written and the root
        // does not exist. The other two are JSON cut short, and valid JSON that is an array
        // instead of an object.
        const std::string root = *text ? Root(text) : (dir_ / "nowhere").string();
        LogCapture log;
        const SdkSettings s = SdkSettings::Load(root);
        EXPECT_EQ(log.Count(LogLevel::Error), 1);
        // Together with the error count of 1 this shows that no other line was logged, such as one
        // more for each absent field.
        EXPECT_EQ(log.lines().size(), 1u);
        const SdkSettings p = SdkSettings::Placeholders();
        EXPECT_EQ(s.sdkKey, p.sdkKey);
        EXPECT_EQ(s.adUnits.mrec, p.adUnits.mrec);
        EXPECT_EQ(s.attributionDevKey, p.attributionDevKey);
        EXPECT_EQ(s.scenarioPath, "");
    }
}

TEST_F(SettingsTest, FieldProblemsNameTheFieldButNeverTheKey) {
    // Four faults of two kinds. The missing banner and the numeric rewarded unit cannot be used,
    // so they are errors and placeholders step in. The two keys are texts of an unexpected form,
    // which gives warnings that name the field without quoting its value.
    json j = kGood;
    j["adUnits"].erase("banner");
    j["adUnits"]["rewarded"] = 7;
    j["sdkKey"] = "short-secret-key";
    j["attribution"]["devKey"] = "Secret!";
    LogCapture log;
    const SdkSettings s = SdkSettings::Load(Root(j.dump()));
    EXPECT_EQ(s.adUnits.banner, SdkSettings::Placeholders().adUnits.banner);
    EXPECT_EQ(s.adUnits.rewarded, SdkSettings::Placeholders().adUnits.rewarded);
    EXPECT_EQ(s.adUnits.interstitial, "1111111111111111");
    EXPECT_EQ(s.sdkKey, "short-secret-key") << "a value of the wrong form is still used";
    EXPECT_EQ(log.Count(LogLevel::Error, "adUnits.banner"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "adUnits.rewarded"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "sdkKey"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "attribution.devKey"), 1);
    EXPECT_FALSE(log.Contains("short-secret-key"));
    EXPECT_FALSE(log.Contains("Secret!"));
}

TEST_F(SettingsTest, AnOverlayFileTakesThePlaceOfTheAssetsOne) {
    const std::string root = Root(kGood.dump());
    sdktest::WriteText(dir_ / "assets" / "Settings" / "AdScenario.json", "{}");
    sdktest::WriteText(dir_ / "assets" / "Settings" / "RemoteConfigServer.json", "{}");
    const auto overlay = dir_ / "overlay";
    // The overlay holds the scenario and nothing else, so the server path and the settings must
    // still come from the assets root. The assets scenario is empty while this one sets offline,
    // so the last check shows which of the two was read.
    sdktest::WriteText(overlay / "Settings" / "AdScenario.json", R"({"offline": true})");
    const SdkSettings s = SdkSettings::Load(root, overlay.string());
    EXPECT_EQ(s.scenarioPath, (overlay / "Settings" / "AdScenario.json").string());
    EXPECT_EQ(s.remoteConfigServerPath, (dir_ / "assets" / "Settings" / "RemoteConfigServer.json").string());
    EXPECT_EQ(s.sdkKey, kGood["sdkKey"]);
    EXPECT_TRUE(sdk::Scenario::Load(s.scenarioPath).offline);
}

TEST_F(SettingsTest, ScenarioMistakesAreReportedWithTheirPath) {
    LogCapture log;
    // Values of the wrong type or outside the known names count as errors, and the unknown fields
    // "fil" and "extra" as warnings. Each line carries the full path from the file name down to
    // the field.
    const sdk::Scenario s = sdk::Scenario::FromJson(
        {{"adUnits", {{"rewarded", {{"latency", "slow"}, {"fil", true}, {"order", {"displayed", "shown"}}}}}},
         {"analytics", {{"dependencyStatus", "Ready"}}},
         {"extra", 1}},
        "AdScenario.json");
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.adUnits.rewarded.latency"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.adUnits.rewarded.order"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "AdScenario.json.adUnits.rewarded.fil"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.analytics.dependencyStatus"), 1);
    EXPECT_EQ(log.Count(LogLevel::Warning, "AdScenario.json.extra"), 1);
    // Compared with a freshly built AdUnitScenario instead of a number, so changing the default
    // does not break the test. The same goes for the range checks in the next test.
    EXPECT_DOUBLE_EQ(s.ForUnit(sdk::AdFormat::Rewarded, "x").latency, sdk::AdUnitScenario{}.latency);
    EXPECT_EQ(s.analytics.dependencyStatus, sdk::DependencyStatus::Available);
}

// Times beyond what the clocks hold, and whole numbers beyond 32 bits, are errors; the defaults stand.
TEST_F(SettingsTest, ScenarioTimesAndCountsOutOfRangeKeepTheirDefaults) {
    LogCapture log;
    const sdk::Scenario s = sdk::Scenario::FromJson(
        {{"adUnits", {{"rewarded", {{"rewardAfter", 1e10}, {"duration", -1}, {"failFirst", 10000000000LL}}}}}}, "AdScenario.json");
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.adUnits.rewarded.rewardAfter: expected seconds from 0 to 1000000"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.adUnits.rewarded.duration: expected seconds"), 1);
    EXPECT_EQ(log.Count(LogLevel::Error, "AdScenario.json.adUnits.rewarded.failFirst: expected a whole number of 32 bits"), 1);
    const sdk::AdUnitScenario u = s.ForUnit(sdk::AdFormat::Rewarded, "x");
    EXPECT_DOUBLE_EQ(u.rewardAfter, sdk::AdUnitScenario{}.rewardAfter);
    EXPECT_DOUBLE_EQ(u.duration, sdk::AdUnitScenario{}.duration);
    EXPECT_EQ(u.failFirst, sdk::AdUnitScenario{}.failFirst);
}

TEST_F(SettingsTest, TheKeysNeverReachALogLineOrAFileThroughAWholeStart) {
    const std::string root = Root(kGood.dump());
    sdktest::WriteText(dir_ / "assets" / "Settings" / "AdScenario.json", "{}");
    sdktest::WriteText(dir_ / "assets" / "Settings" / "RemoteConfigServer.json", R"({"values": {"a": 1}})");
    LogCapture log;
    Sdks::InstallLocal(SdkSettings::Load(root));
    // Refers to the settings Sdks now holds, so the keys passed below are the ones loaded from the
    // file.
    const SdkSettings& s = Sdks::settings();
    Sdks::ads().SetSdkKey(s.sdkKey);
    Sdks::ads().InitializeSdk();
    Sdks::ads().InitializeSdk();  // a second start is refused with a line
    // No receiver is given: this test is about what gets written, not about the callbacks.
    Sdks::attribution().InitSdk(s.attributionDevKey, s.attributionAppId, nullptr);
    Sdks::attribution().StartSdk();
    Sdks::attribution().StartAdRevenue();
    Sdks::analytics().LogEvent("Start");
    Sdks::remoteConfig().FetchAsync(0, [](sdk::FetchTaskResult) {});
    for (int i = 0; i < 10; ++i) {
        Time::BeginFrame(0.1);
        Sdks::Tick();
        MainThreadQueue::Drain();
    }
    // The ten frames above gave initialization one second. The assert stops here if that was not
    // enough, since the loads below depend on it.
    ASSERT_TRUE(Sdks::ads().IsInitialized());
    Sdks::ads().LoadInterstitial(s.adUnits.interstitial);
    Sdks::ads().ShowInterstitial("0000000000000000");  // not loaded: a display failure
    for (int i = 0; i < 30; ++i) {
        Time::BeginFrame(0.1);
        Sdks::Tick();
        MainThreadQueue::Drain();
    }
    EXPECT_TRUE(Sdks::ads().IsInterstitialReady(s.adUnits.interstitial));
    EXPECT_EQ(Sdks::remoteConfig().info().lastFetchStatus, sdk::LastFetchStatus::Success);
    // Guards the search that follows, which would pass without proving anything if no line had
    // been captured. The check that each file is not empty does the same for the files.
    EXPECT_GE(log.lines().size(), 1u);
    const std::string sdkKey = kGood["sdkKey"], devKey = kGood["attribution"]["devKey"];
    for (const auto& l : log.lines()) {
        EXPECT_EQ(l.text.find(sdkKey), std::string::npos) << l.text;
        EXPECT_EQ(l.text.find(devKey), std::string::npos) << l.text;
    }
    for (const char* file : {"attribution.jsonl", "analytics.jsonl"}) {
        const std::string text = sdktest::ReadText(dir_ / file);
        EXPECT_FALSE(text.empty()) << file;
        EXPECT_EQ(text.find(sdkKey), std::string::npos) << file;
        EXPECT_EQ(text.find(devKey), std::string::npos) << file;
    }
}

// A stand-in a test puts in place of the local one.
struct CountingAnalytics : sdk::IAnalyticsSdk {
    int events = 0, ticks = 0;
    void CheckAndFixDependencies(std::function<void(sdk::DependencyStatus)>) override {}
    void LogEvent(const std::string&) override { ++events; }
    void LogEvent(const std::string&, const std::vector<sdk::Parameter>&) override { ++events; }
    void SetUserId(const std::string&) override {}
    void SetUserProperty(const std::string&, const std::string&) override {}
    void Tick() override { ++ticks; }
};

TEST_F(SettingsTest, TestsCanPutTheirOwnSdksInPlace) {
    auto fake = std::make_unique<CountingAnalytics>();
    CountingAnalytics* f = fake.get();
    Sdks::SetAnalytics(std::move(fake));
    Sdks::analytics().LogEvent("Win");
    Sdks::Tick();
    EXPECT_EQ(f->events, 1);
    EXPECT_EQ(f->ticks, 1);
    EXPECT_NE(Sdks::localAds(), nullptr) << "the default advertising SDK is the local stand-in";
    Sdks::Reset();
    // The cast gives null for any other type, which shows that Reset put a different analytics SDK
    // in place instead of leaving none.
    EXPECT_EQ(dynamic_cast<CountingAnalytics*>(&Sdks::analytics()), nullptr);
    EXPECT_EQ(Sdks::settings().sdkKey, SdkSettings::Placeholders().sdkKey);
}

}  // namespace
