/*
 * Drives the local analytics SDK by hand and checks what it answers and what it writes. A
 * dependency answer takes two steps: Tick, run after Time::BeginFrame has moved the clock, puts
 * the callback on MainThreadQueue, and Drain runs it. The logging calls need no frame, so their
 * records are read back from analytics.jsonl straight after the calls.
 */
#include <gtest/gtest.h>

#include <optional>

#include "SdkTestSupport.h"
#include "sdk/LocalAnalyticsSdk.h"

namespace {

using engine::MainThreadQueue;
using engine::Time;
using sdk::DependencyStatus;
using sdk::LocalAnalyticsSdk;

class AnalyticsTest : public sdktest::SdkTest {};

TEST_F(AnalyticsTest, DependencyCheckAnswersTheScriptedStatusAfterItsDelay) {
    struct Case {
        DependencyStatus status;
        double delay;
    };
    // A delay of 0 still costs one frame: the answer comes at 0.05 s, inside the 0.1 s allowed
    // over the delay.
    for (const Case c : {Case{DependencyStatus::Available, 0.1}, Case{DependencyStatus::UnavailableMissing, 2.0},
                         Case{DependencyStatus::UnavailableOther, 0}}) {
        SCOPED_TRACE(sdk::ToString(c.status));
        MainThreadQueue::Clear();
        LocalAnalyticsSdk analytics(sdk::AnalyticsScenario{c.status, c.delay});
        std::optional<DependencyStatus> got;
        analytics.CheckAndFixDependencies([&](DependencyStatus s) { got = s; });
        EXPECT_FALSE(got) << "never inside the call";
        double waited = 0;
        // The 10 s limit ends the loop if no answer comes, and the ASSERT_TRUE after it then stops
        // the test before the empty optional is read.
        while (!got && waited < 10) {
            Time::BeginFrame(0.05);
            waited += 0.05;
            analytics.Tick();
            EXPECT_FALSE(got) << "only when the queue drains";
            MainThreadQueue::Drain();
        }
        ASSERT_TRUE(got);
        EXPECT_EQ(*got, c.status);
        // The 1e-6 covers rounding in the sum of 0.05 steps, which may end a hair under 2.0 after
        // 40 frames.
        EXPECT_GE(waited + 1e-6, c.delay);
        EXPECT_LT(waited, c.delay + 0.1);
    }
}

TEST_F(AnalyticsTest, StatusNamesReadBack) {
    for (DependencyStatus s : {DependencyStatus::Available, DependencyStatus::UnavailableDisabled, DependencyStatus::UnavailableMissing,
                               DependencyStatus::UnavailableUpdateRequired, DependencyStatus::UnavailableOther})
        EXPECT_EQ(sdk::ParseDependencyStatus(sdk::ToString(s)), s);
    EXPECT_EQ(sdk::ToString(DependencyStatus::UnavailableOther), std::string("UnavailableOther"));
    EXPECT_FALSE(sdk::ParseDependencyStatus("Ready"));
}

TEST_F(AnalyticsTest, EventsAndUserIdAreJsonLinesInTheDataFolderWithParametersInOrder) {
    LocalAnalyticsSdk analytics;
    analytics.SetUserId("device-42");
    analytics.LogEvent("Start_Duskhand_001");
    analytics.LogEvent("ad_impression", {{"ad_platform", "AppLovin"},
                                         {"position", std::optional<std::string>()},
                                         {"ad_unit_name", "00000000000000a1"},
                                         {"level", 7},
                                         {"value", 0.0012}});
    analytics.SetUserProperty("hero", "Voltclad");

    EXPECT_EQ(analytics.path(), (dir_ / "analytics.jsonl").string());
    const auto lines = sdktest::ReadJsonLines(dir_ / "analytics.jsonl");
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0]["userId"], "device-42");
    EXPECT_EQ(lines[1]["event"], "Start_Duskhand_001");
    EXPECT_FALSE(lines[1].contains("params"));

    const auto& params = lines[2]["params"];
    // This check needs a reader that keeps the file's order: a plain nlohmann::json object would
    // sort the names and put ad_unit_name before position.
    std::vector<std::string> names;
    for (const auto& [key, value] : params.items()) names.push_back(key);
    EXPECT_EQ(names, (std::vector<std::string>{"ad_platform", "position", "ad_unit_name", "level", "value"}));
    // An empty optional is written as null and keeps its place in the list.
    EXPECT_TRUE(params["position"].is_null());
    EXPECT_EQ(params["level"], 7);
    EXPECT_TRUE(params["value"].is_number_float());
    // The raw text shows the number in its short form, and the brace right after it shows that
    // value is the last parameter.
    EXPECT_NE(sdktest::ReadText(dir_ / "analytics.jsonl").find("\"value\":0.0012}"), std::string::npos);

    EXPECT_EQ(lines[3]["userProperty"], "hero");
    EXPECT_EQ(lines[3]["value"], "Voltclad");
}

}  // namespace
