/*
 * Tests LocalRemoteConfigSdk against a JSON file that plays the server. A test writes the file
 * with Serve, starts a fetch and plays frames until the callback arrives; fetched values stay
 * hidden behind the defaults until ActivateAsync makes them live. The info() of the SDK is checked
 * along the way for status, failure reason and times. The file can be rewritten between fetches,
 * which is how a server that recovers or breaks is played. The last test reads ConfigValue
 * directly, without a fetch.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <optional>

#include "SdkTestSupport.h"
#include "sdk/LocalRemoteConfigSdk.h"

namespace {

using engine::MainThreadQueue;
using engine::Time;
using nlohmann::json;
using sdk::FetchFailureReason;
using sdk::FetchTaskResult;
using sdk::LastFetchStatus;
using sdk::LocalRemoteConfigSdk;
using sdk::ValueSource;

class RemoteConfigTest : public sdktest::SdkTest {
protected:
    // The base SetUp has to run first because it creates dir_. No server file exists until a test
    // calls Serve.
    void SetUp() override {
        SdkTest::SetUp();
        server_ = (dir_ / "server.json").string();
    }
    // Replaces the whole body, so fields of an earlier Serve do not linger. An SDK object that
    // already exists sees the new body at its next request to the server.
    void Serve(const json& j) { sdktest::WriteText(server_, j.dump()); }

    void Frame(LocalRemoteConfigSdk& rc, double dt = 0.1) {
        Time::BeginFrame(dt);
        rc.Tick();
        MainThreadQueue::Drain();
    }
    // Fetches and plays frames until the fetch answers (at most 10 s).
    std::optional<FetchTaskResult> Fetch(LocalRemoteConfigSdk& rc, double cacheAge = 0) {
        // Stays empty if no answer comes within 100 frames of 0.1 s. An empty optional equals no
        // FetchTaskResult, so the caller's comparison fails instead of the loop hanging.
        std::optional<FetchTaskResult> result;
        rc.FetchAsync(cacheAge, [&](FetchTaskResult r) { result = r; });
        for (int i = 0; i < 100 && !result; ++i) Frame(rc);
        return result;
    }
    // Returns what the SDK answered: true when fetched values went live, false when there was
    // nothing new. The two checks on the optional look at whether an answer has arrived, not at
    // its value, so an answer of false passes them.
    bool Activate(LocalRemoteConfigSdk& rc) {
        std::optional<bool> activated;
        rc.ActivateAsync([&](bool a) { activated = a; });
        EXPECT_FALSE(activated) << "never inside the call";
        Frame(rc);
        EXPECT_TRUE(activated);
        return activated.value_or(false);
    }

    std::string server_;
};

// One default of each kind: a fraction, a whole number and a text.
const sdk::Defaults kDefaults{{"interstitialAd_Interval", 25.0}, {"minLevelShowAd", int64_t{1}}, {"showRateLevelData", std::string("3|6|14|25")}};

TEST_F(RemoteConfigTest, FetchedValuesGoLiveOnlyWhenActivatedAndKeysNotSentKeepTheirDefaults) {
    Serve({{"values", {{"minLevelShowAd", 5}, {"interstitialAd_Interval", 30.7}}}, {"latency", 0.5}});
    LocalRemoteConfigSdk rc(server_);
    bool defaultsSet = false;
    rc.SetDefaultsAsync(kDefaults, [&] { defaultsSet = true; });
    // The defaults can be read straight after the call, before any frame has run its callback. A
    // key with neither a default nor a fetched value reads as empty text with the source Static.
    EXPECT_EQ(rc.GetValue("minLevelShowAd").LongValue(), 1);
    EXPECT_EQ(rc.GetValue("minLevelShowAd").source(), ValueSource::Default);
    EXPECT_EQ(rc.GetValue("nothing").source(), ValueSource::Static);
    EXPECT_EQ(rc.GetValue("nothing").StringValue(), "");
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::NoFetchYet);

    std::optional<FetchTaskResult> result;
    rc.FetchAsync(0, [&](FetchTaskResult r) { result = r; });
    // 0.4 s is short of the 0.5 s latency; the 0.2 s frame below brings the total to 0.6 s. The
    // callback of SetDefaultsAsync does not wait for that latency.
    Frame(rc, 0.4);
    EXPECT_TRUE(defaultsSet);
    EXPECT_FALSE(result) << "before the latency";
    Frame(rc, 0.2);
    ASSERT_EQ(result, FetchTaskResult::Completed);
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Success);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::None);
    EXPECT_LE(std::chrono::system_clock::now() - rc.info().fetchTime, std::chrono::seconds(5));
    EXPECT_EQ(rc.GetValue("minLevelShowAd").LongValue(), 1) << "not active before activation";

    EXPECT_TRUE(Activate(rc));
    EXPECT_EQ(rc.GetValue("minLevelShowAd").LongValue(), 5);
    EXPECT_EQ(rc.GetValue("minLevelShowAd").source(), ValueSource::Remote);
    EXPECT_EQ(rc.GetValue("interstitialAd_Interval").DoubleValue(), 30.7);
    EXPECT_EQ(rc.GetValue("showRateLevelData").StringValue(), "3|6|14|25");
    EXPECT_EQ(rc.GetValue("showRateLevelData").source(), ValueSource::Default);
    EXPECT_FALSE(Activate(rc)) << "nothing new to activate";
}

TEST_F(RemoteConfigTest, FailedFetchesReportTheirStatusAndReason) {
    struct Case {
        const char* name;
        json server;
        FetchTaskResult task;
        LastFetchStatus status;
        FetchFailureReason reason;
    };
    // The task result and the recorded status are separate answers. A pending fetch faults the
    // task but leaves the status Pending with no reason, and a canceled one is recorded as a
    // Failure with the reason Other. A fail text such as "quota" also becomes Other.
    const Case cases[] = {
        {"throttled", {{"throttled", true}}, FetchTaskResult::Faulted, LastFetchStatus::Failure, FetchFailureReason::Throttled},
        {"error", {{"fail", "error"}}, FetchTaskResult::Faulted, LastFetchStatus::Failure, FetchFailureReason::Error},
        {"other reason", {{"fail", "quota"}}, FetchTaskResult::Faulted, LastFetchStatus::Failure, FetchFailureReason::Other},
        {"pending", {{"pending", true}}, FetchTaskResult::Faulted, LastFetchStatus::Pending, FetchFailureReason::None},
        {"canceled", {{"canceled", true}}, FetchTaskResult::Canceled, LastFetchStatus::Failure, FetchFailureReason::Other},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        json server = c.server;
        // Each failing body carries a value too. If a failed fetch stored it, Activate would
        // return true and the read below would give 9 instead of the default 1.
        server["values"] = {{"minLevelShowAd", 9}};
        Serve(server);
        LocalRemoteConfigSdk rc(server_);
        rc.SetDefaultsAsync(kDefaults);
        EXPECT_EQ(Fetch(rc), c.task);
        EXPECT_EQ(rc.info().lastFetchStatus, c.status);
        EXPECT_EQ(rc.info().lastFetchFailureReason, c.reason);
        // The fetch time stays at the epoch, its starting value, because no fetch has succeeded.
        EXPECT_EQ(rc.info().fetchTime, std::chrono::system_clock::time_point{});
        EXPECT_FALSE(Activate(rc));
        EXPECT_EQ(rc.GetValue("minLevelShowAd").LongValue(), 1);
    }
}

TEST_F(RemoteConfigTest, NoServerOrNoNetworkIsAnError) {
    engine::LogCapture log;
    LocalRemoteConfigSdk missing((dir_ / "absent.json").string());
    EXPECT_EQ(Fetch(missing), FetchTaskResult::Faulted);
    EXPECT_EQ(missing.info().lastFetchFailureReason, FetchFailureReason::Error);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 1);

    Serve({{"values", {{"a", 1}}}});
    // The file is valid here, so the failure comes from the offline flag alone. It logs no error:
    // the count goes from 1 for the absent file to 2 only with the malformed one.
    LocalRemoteConfigSdk offline(server_, true);
    EXPECT_EQ(Fetch(offline), FetchTaskResult::Faulted);
    EXPECT_EQ(offline.info().lastFetchFailureReason, FetchFailureReason::Error);

    sdktest::WriteText(server_, "{ not json");
    LocalRemoteConfigSdk malformed(server_);
    EXPECT_EQ(Fetch(malformed), FetchTaskResult::Faulted);
    EXPECT_EQ(log.Count(engine::LogLevel::Error), 2);
}

TEST_F(RemoteConfigTest, ThrottlingHoldsUntilItsEndEvenWhenTheServerRecovers) {
    Serve({{"throttled", true}, {"throttleSeconds", 30}});
    LocalRemoteConfigSdk rc(server_);
    // Taken before the fetch so that the end time can be bounded from both sides, with a second of
    // slack each way for rounding and a slow run.
    const auto before = std::chrono::system_clock::now();
    Fetch(rc);
    const auto end = rc.info().throttledEndTime;
    EXPECT_GE(end, before + std::chrono::seconds(29));
    EXPECT_LE(end, std::chrono::system_clock::now() + std::chrono::seconds(31));

    Serve({{"values", {{"a", 1}}}});
    Fetch(rc);
    EXPECT_EQ(rc.info().lastFetchFailureReason, FetchFailureReason::Throttled) << "still within the 30 s";
    // 300 frames of 0.1 s play the 30 s on the engine clock while hardly any real time passes. The
    // hold must therefore be measured in engine time, although throttledEndTime is reported on the
    // system clock.
    for (int i = 0; i < 300; ++i) Frame(rc);
    EXPECT_EQ(Fetch(rc), FetchTaskResult::Completed);
    EXPECT_EQ(rc.info().lastFetchStatus, LastFetchStatus::Success);
}

// Seconds beyond what the clocks hold (1e10 s) are refused with an error line: the default 60 s stands.
TEST_F(RemoteConfigTest, AThrottleBeyondRangeIsAnErrorAndTheDefaultHolds) {
    Serve({{"throttled", true}, {"throttleSeconds", 1e10}});
    LocalRemoteConfigSdk rc(server_);
    engine::LogCapture log;
    const auto before = std::chrono::system_clock::now();
    Fetch(rc);
    // The message names the file and the field. 10000000000 is above the limit of 1000000, so the
    // end time below is checked against 60 s, one second either way.
    EXPECT_EQ(log.Count(engine::LogLevel::Error, "server.json.throttleSeconds: expected seconds from 0 to 1000000"), 1);
    const auto end = rc.info().throttledEndTime;
    EXPECT_GE(end, before + std::chrono::seconds(59));
    EXPECT_LE(end, std::chrono::system_clock::now() + std::chrono::seconds(61));
}

TEST_F(RemoteConfigTest, AYoungEnoughFetchIsReusedWithoutAskingTheServer) {
    Serve({{"values", {{"a", 1}}}});
    LocalRemoteConfigSdk rc(server_);
    ASSERT_EQ(Fetch(rc), FetchTaskResult::Completed);
    const auto firstFetch = rc.info().fetchTime;
    // The server now fails, so any fetch that really asked it would come back Faulted. Completed
    // with an unchanged fetch time shows the earlier result was reused.
    Serve({{"fail", "error"}});
    EXPECT_EQ(Fetch(rc, 3600), FetchTaskResult::Completed);
    EXPECT_EQ(rc.info().fetchTime, firstFetch);
    EXPECT_EQ(Fetch(rc, 0), FetchTaskResult::Faulted) << "cache age 0 always asks the server";
}

TEST_F(RemoteConfigTest, TypedReads) {
    struct Case {
        json value;
        std::string text;
        double number;
        int64_t whole;
        bool flag;
    };
    // Fractions are cut, not rounded: 30.7 reads as 30. Text holding a number converts, so "12"
    // gives 12, but its flag is false, while the text "true" gives a true flag and the number 0.
    // Unreadable text gives 0. 1e300 does not fit 64 bits, so its whole number is 0 though its
    // flag is true.
    const Case cases[] = {
        {30.7, "30.7", 30.7, 30, true},
        {5, "5", 5, 5, true},
        {"12", "12", 12, 12, false},
        {"2.5", "2.5", 2.5, 2, false},
        {"x", "x", 0, 0, false},
        {true, "true", 1, 1, true},
        {"true", "true", 0, 0, true},
        {1e300, "1e+300", 1e300, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        const sdk::ConfigValue v(c.value, ValueSource::Remote);
        EXPECT_EQ(v.StringValue(), c.text);
        EXPECT_EQ(v.DoubleValue(), c.number);
        EXPECT_EQ(v.LongValue(), c.whole);
        EXPECT_EQ(v.BooleanValue(), c.flag);
    }
    EXPECT_EQ(sdk::FormatUtcTime(std::chrono::system_clock::time_point{}), "1970-01-01 00:00:00Z");
}

}  // namespace
